// Small battles for the computer opponent's tests.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "ai/fleet.h"
#include "rules/missions.h"
#include "rules/types.h"

namespace kel {

// Readable failures for the records the tests compare.
inline void PrintTo(const THexCoord& h, std::ostream* os) {
  *os << "[" << h.Q << "," << h.R << "]";
}
inline void PrintTo(const TShipOrder& o, std::ostream* os) {
  *os << OrderKindName(o.Kind) << " unit " << o.TargetUnit << " hex [" << o.TargetHex.Q << ","
      << o.TargetHex.R << "]";
}
inline void PrintTo(const TGameAction& a, std::ostream* os) {
  *os << "kind " << int(a.Kind) << " unit " << a.UnitIndex << " to [" << a.MoveTo.Q << ","
      << a.MoveTo.R << "] facing " << int(a.NewFacing) << " at [" << a.AttackTarget.Q << ","
      << a.AttackTarget.R << "] cost " << a.Cost;
}

}  // namespace kel

namespace kel::test {

// A board of AWidth x AHeight open sea (rock outside), with rock or other terrain painted
// from rows of text ('#' rock, ':' shallows, 'P' fort, anything else sea), and the ships.
inline TSimState Battle(int AWidth, int AHeight, std::initializer_list<TUnitPlacement> AShips,
                        std::initializer_list<std::string> ARows = {}, TObjective AObjective = {}) {
  TMissionDef m;
  m.Width = AWidth;
  m.Height = AHeight;
  m.TerrainLayout.assign(CellCount, 0);
  int r = 0;
  for (const std::string& row : ARows) {
    for (int q = 0; q < static_cast<int>(row.size()) && q < BoardSize; ++q) {
      const char c = row[static_cast<size_t>(q)];
      m.TerrainLayout[static_cast<size_t>(q + BoardSize * r)] =
          c == '#' ? 3 : (c == ':' ? 1 : (c == 'P' ? 2 : 0));
    }
    ++r;
  }
  m.Placements = AShips;
  m.Objective = AObjective;
  m.Objective.Timing = DefaultTiming(AObjective.Kind);
  return CreateBattleState(m);
}

inline TUnitPlacement Ship(int ATypeId, Byte AOwner, int AQ, int AR) {
  return TUnitPlacement::Create(ATypeId, AOwner, {AQ, AR});
}

constexpr int Frigate = 0, Sloop = 1, Galleon = 2, Mortar = 3, Convoy = 4;

inline TObjective Objective(TVictoryKind AKind, Byte ASide, THexCoord ATarget = {0, 0},
                            int AGuarded = -1, int ATurnLimit = 0) {
  TObjective o;
  o.Kind = AKind;
  o.Side = ASide;
  o.TargetHex = ATarget;
  o.GuardedUnitIdx = AGuarded;
  o.TurnLimit = ATurnLimit;
  return o;
}

}  // namespace kel::test
