// Distance maps over passable water and the fleet planner: before every action of the turn
// search each ship gets an order (engage, escort, hunt, block, run, regroup) and the fleet
// a focus target. Orders move nothing; they switch weights and terms of the scoring.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ai/profiles.h"
#include "rules/types.h"

namespace kel {

// A distance map: CellCount cells indexed by HexIndex, -1 unreached; or empty.
using TDistMap = std::vector<std::int32_t>;

// The three distance maps of one step.
struct TAIDist {
  TDistMap TMap;  // from the objective's target hex (reach and hold objectives)
  TDistMap OMap;  // from every live ship not of the side
  TDistMap GMap;  // from the objective carrier (reach objectives)
};

// Diagnostics only: off, DistanceMap gives the plain hex distance instead of the search.
extern bool AIDistanceSearch;

TDistMap DistanceMap(const TSimState& AState, const std::vector<THexCoord>& ASources);
TDistMap EnemyDistanceMap(const TSimState& AState, Byte ASide);
TAIDist BuildAIDist(const TSimState& AState, Byte ASide);
// 999 off the 20 x 20 board, for a map without exactly CellCount cells, or an unreached cell.
int MapDist(const TDistMap& AMap, const THexCoord& AHex);

// The same into buffers the caller keeps, so a search step allocates nothing.
void DistanceMapInto(const TSimState& AState, const THexCoord* ASources, int ACount,
                     TDistMap& AOut);
void EnemyDistanceMapInto(const TSimState& AState, Byte ASide, TDistMap& AOut);
void BuildAIDistInto(const TSimState& AState, Byte ASide, TAIDist& AOut);

enum TShipOrderKind : Byte {
  soNone = 0,
  soEngage = 1,
  soEscort = 2,
  soHunt = 3,
  soBlock = 4,
  soRun = 5,
  soRegroup = 6,
};

// "-", "Engage", "Escort", "Hunt", "Block", "Run", "Regroup".
const char* OrderKindName(TShipOrderKind AKind);

struct TShipOrder {
  TShipOrderKind Kind = soNone;
  std::int32_t TargetUnit = -1;
  THexCoord TargetHex{-1, -1};

  friend bool operator==(const TShipOrder&, const TShipOrder&) = default;
};

struct TFleetPlan {
  bool Valid = false;
  Byte Side = 0;
  std::int32_t Mode = 0;
  std::int32_t BonusPct = 0;
  double Strength = 0;
  double EnemyStrength = 0;
  double Ratio = 0;
  std::int32_t Tier = 0;
  bool GoalMine = false;
  bool GoalTheirs = false;
  bool TimePressure = false;
  std::int32_t Carrier = -1;
  std::int32_t EnemyCarrier = -1;
  std::int32_t FocusTarget = -1;
  std::int32_t FocusCount = 0;
  THexCoord BlockHex{-1, -1};
  THexCoord Centroid{-1, -1};
  TDistMap EscortMap;
  TDistMap HuntMap;
  TDistMap BlockMap;
  std::vector<TShipOrder> Orders;
};

TFleetPlan BuildFleetPlan(const TSimState& AState, Byte ASide, const TAILevelProfile& AProfile,
                          const TAIDist& ADist);
// The same into a plan the caller keeps (its maps and orders are reused).
void BuildFleetPlanInto(const TSimState& AState, Byte ASide, const TAILevelProfile& AProfile,
                        const TAIDist& ADist, TFleetPlan& APlan);
std::string PlanText(const TFleetPlan& APlan);
bool SamePlan(const TFleetPlan& A, const TFleetPlan& B);

double SideStrength(const TSimState& AState, Byte ASide);
int ChooseCarrier(const TSimState& AState, Byte ASide, const TDistMap& AMap, bool AOwn,
                  int ATurnsLeft);
int CarrierETA(const TSimState& AState, int AUnitIndex, const TDistMap& AMap);
THexCoord FleetCentroid(const TSimState& AState, Byte ASide);
// (ship index or -1, number of own ships able to fire at it this turn)
std::pair<int, int> ChooseFocusTarget(const TSimState& AState, Byte ASide, int AMode);
THexCoord ChooseBlockHex(const TSimState& AState, const TDistMap& AMap, const THexCoord& AFrom,
                         const THexCoord& ANear);

}  // namespace kel
