// The battle screen's shared fields: the one live battle and what the board, the input,
// the turn flow and the HUD know about it (selection, plan, burning hexes, side colours).
// A plain object without Qt, owned by the main window and lent to each of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/profiles.h"
#include "app/board/board_camera.h"
#include "battle/action_text.h"
#include "records/ship_look.h"
#include "rules/types.h"

namespace kel {

struct TBurn {
  THexCoord Hex;
  Byte Side = 0;
  std::int32_t Turn = 0;  // TurnNumber when the fire was set
};

// Enemy preview flags of a hex.
enum : Byte {
  pvReach = 1,    // the inspected enemy can sail here this turn
  pvFire = 2,     // it can fire here from where it stands
  pvReachAP = 4,  // and would still have AP after sailing here
};

// A label rising from a hex and fading: a hit's damage ("−7") or a sinking.
struct TBoardFloat {
  THexCoord Hex;
  std::string Text;
  TColor Color = 0xFFFFFFFF;
  std::int32_t Age = 0;  // frames of FloatFrames shown
};
inline constexpr int FloatFrames = 36;

struct TBattleScreenState {
  TSimState FState;
  std::int32_t FCurrentMissionId = 0;
  std::int32_t FAILevel = 2;
  TAILevelProfile FAIProfile;
  Byte FLocalSide = 1;
  bool FBattleSuspended = false;
  bool FGameOver = false;
  bool FRecordResult = false;
  std::int32_t FSetupSrc = 0;
  std::int32_t FLastPick = 0;
  std::int32_t FPlayerActs = 0;

  // Selection and plan.
  std::int32_t FSelected = -1;
  std::vector<TReachableHex> FReach;
  std::vector<int> FTargets;
  std::int32_t FLockedTargetIdx = -1;
  std::vector<THexCoord> FPlannedPath;
  Byte FPlannedEndFacing = 0;
  std::int32_t FInspectedUnitIdx = -1;
  // The last clicked hex, its description and what the click did (the report card).
  THexCoord FLastClickHex{-1, -1};
  std::string FLastClickDesc = "Klikni na libovolný hex pro inspekci terénu";
  std::string FLastClickAction = "Čekání na první kliknutí";
  // A ship the guide shows in its ship lesson (-1 none); previewed like an inspected enemy.
  std::int32_t FGuideShowUnit = -1;

  // Who is busy.
  bool FAIThinking = false;
  bool FAIvsAI = false;
  bool FNetGame = false;
  bool FShipLab = false;

  // Animation of one ship. Its position is kept in the units of HexCenter (hex size 1, no
  // origin), not on the screen, so a zoom during the animation cannot tear it off course.
  bool FAnimating = false;
  std::int32_t FAnimUnit = -1;
  TPt FAnimPos;
  float FAnimFacingDeg = 0;
  bool FAnimFollow = false;

  std::vector<TBurn> FBurns;
  std::vector<TBoardFloat> FFloats;
  // The hex under the pointer on a desktop, (-1, -1) for none.
  THexCoord FHoverHex{-1, -1};

  // Side colours.
  TColor FPlayerColor = 0xFF06D6A0;
  TColor FAIColor = 0xFFE74C3C;
  TShipLook FLookBase;

  // Captain's preferences: end the turn when no ship can act; select the next ship after
  // one finishes.
  bool FAutoEndTurn = false;
  bool FAutoNextShip = true;

  // The player's own map (a campaign map, a free map or an editor map) played instead of
  // the built-in mission while FCustomActive; facings parallel to its placements.
  bool FCustomActive = false;
  TMissionDef FCustomMission;
  std::vector<Byte> FCustomFacings;

  // Hotseat, computer-versus-computer play and the automatic finish.
  bool FHotseat = false;
  bool FAutoFinish = false;
  std::string FP2Id;
  std::string FP2Name;
  std::int32_t FP2Avatar = -1;
  std::int32_t FVsRoyalLvl = 3;
  TAILevelProfile FAIProfileRoyal;
  bool FBonusesOn = false;

  // The end of the battle.
  Byte FEndWinnerSide = 0;
  std::string FEndSummary;  // one line on a computer-versus-computer battle
  std::string FEndNote;     // replaces the next result screen's subtitle

  // Fleet command: the next board click orders the fleet; planned orders are playing.
  bool FFleetMode = false;
  bool FFleetRunning = false;

  // The campaign map being played, -1 for none.
  std::int32_t FCampIdx = -1;
  std::int32_t FCampMap = -1;

  // Captain's preferences for the battle screen: animation speeds 0..3 of the local side's
  // and the opponent's actions, shot effects, following the opponent's ships, the cards'
  // font size and coordinates/AP in the texts.
  std::int32_t FSpeedMine = 2;
  std::int32_t FSpeedOpp = 2;
  bool FAnimShotOn = true;
  bool FFollowAI = false;
  std::int32_t FHudFont = 12;
  bool FDetailedReport = false;

  // Camera preferences.
  std::int32_t FZoomSelLevel = 3;
  bool FZoomDirty = false;
  bool FZoomToShip = false;

  bool HasSelection() const;
  const TUnit* SelectedUnit() const;

  // Selection emptied: no ship, no inspected ship, no target, no reach, no route.
  void ClearSelection();
  // Reach and targets of the selected ship from where it stands; the route is emptied.
  void RefreshReach();

  // Step cost of the selected ship over the route's hexes after the first (on the board).
  int RouteStepCost(const std::vector<THexCoord>& ARoute) const;
  // The AP the planned route costs, turning at its end included; 0 without a plan.
  int PlannedCost() const;

  // Every live ship of the local side has acted.
  bool AllShipsActed() const;
  // Every live ship of the local side has acted or has no AP left.
  bool NoShipCanAct() const;

  // Appends the hex and its six neighbours (off-board ones too) with the current turn.
  void AddBurn(const THexCoord& AHex, Byte ASide);
  // Flames last until the burning side's next turn begins.
  void DropOldBurns();

  // The ship whose reach and arcs the board previews, -1 for none: the inspected enemy
  // (or the guide's ship) while nothing is selected and nothing is animated.
  int PreviewUnit() const;
  // Preview flags per cell for PreviewUnit (all zero without one).
  std::array<Byte, CellCount> EnemyPreview() const;

  // Resets the process-wide look to FLookBase and gives the local side the captain's colour
  // (APrefFlag, -1 without a captain) and the other side a colour that differs from it.
  // ANetOppColor > 0 is a networked opponent's colour.
  void ApplySideColours(int APrefFlag, TColor ANetOppColor = 0);
};

// How the battle's map is numbered to the player: "Mise N" for a built-in mission, "Mapa"
// for a campaign, free or editor map, which have no mission number ("mise N", "mapa" with
// ALower); and its name.
std::string BattleMapNumber(const TBattleScreenState& AB, bool ALower = false);
std::string BattleMapName(const TBattleScreenState& AB);

// The five ship colours a captain can choose (PrefFlag 0..4).
inline constexpr std::array<TColor, 5> CaptainColors = {0xFFFFFFFF, 0xFFFFD166, 0xFF34E8A8,
                                                        0xFF38BDF8, 0xFFF472B6};

// DirectionName ("→ V (Východní)" ...) is the battle's (battle/action_text.h); the same cut
// before " (":
std::string DirectionShortName(int ADir);

}  // namespace kel
