// What an action did, for the player to see: the damage each ship took and the ships that
// sank (numbers rising from the board, a log line), and the opponent's whole turn summed up
// on the report card. Plain calculators over the states before and after; no Qt.
#pragma once

#include <string>
#include <vector>

#include "app/battle_screen/battle_state.h"
#include "rules/types.h"

namespace kel {

struct THitMark {
  int Unit = -1;
  THexCoord Hex;
  int Damage = 0;
  bool Sunk = false;
};
// Every ship that lost HP or sank between the two states (same ships in the same order).
std::vector<THitMark> ActionHits(const TSimState& ABefore, const TSimState& AAfter);

// "☠ Šalupa (Piráti) potopena na [3,4]".
std::string SinkingLine(const TUnit& AShip);

// One side's turn as it was played.
struct TTurnTally {
  Byte Side = 0;
  int Salvos = 0;         // broadsides and fire-kegs
  int Sailed = 0;         // actions that moved a ship
  int Damage = 0;         // HP the other side lost
  std::vector<int> Hurt;  // ships of the other side that took damage, in order of first hit
  std::vector<int> Sunk;  // ships of the other side that sank
};
void TallyAction(TTurnTally& ATally, const TSimState& ABefore, const TGameAction& AAction,
                 const TSimState& AAfter);
// The report after the turn: "Tah soupeře: 3 salvy, poškození 12. Zasaženo: Fregata 5/12 HP,
// Šalupa potopena. 2 lodě pluly."
std::string TurnSummaryText(const TTurnTally& ATally, const TSimState& AAfter);

// The report after one of the player's salvos: "Zásah: Šalupa −7 (3/10 HP)", or "... potopena".
std::string SalvoResultText(const std::vector<THitMark>& AHits, const TSimState& AAfter,
                            Byte AShooterSide);

// The card under the pointer on a desktop: a ship's type, HP, AP, heading and traits; over
// an enemy while one of ours is selected, the salvo's expected damage and zone (or why it
// cannot fire) before any click. Show false for a hex without a ship.
struct THoverCard {
  bool Show = false;
  std::string Title;
  std::string Body;
  TColor Color = 0xFF94A3B8;
  int Damage = -1;  // the expected damage shown, -1 none
};
THoverCard HoverCardFor(const TBattleScreenState& AB, const THexCoord& AHex);

}  // namespace kel
