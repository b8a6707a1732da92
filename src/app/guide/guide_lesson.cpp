/*
 * Decides the game-rule side of the guide's lessons with plain functions over TSimState and the
 * captain's flags. They decide whether the welcome shows, whether a lesson accepts a board click,
 * and where and how the battle training's extra pirate sloop joins. They also adjust the enemies
 * at the start of both trainings and decide the ship training's end-turn warning. Only
 * TrainingReinforce, PrepareTrainingBattle and PrepareShipTraining change the state they are
 * given.
 */
#include "app/guide/guide_lesson.h"

#include <algorithm>
#include <cstdio>

#include "app/guide/guide_keys.h"
#include "rules/actions.h"
#include "rules/catalog.h"
#include "rules/gunnery.h"

namespace kel {

namespace {

// The board check comes first so that HexIndex only indexes Terrain for board hexes. Dead ships do
// not block a hex.
bool FreeAndPassable(const TSimState& st, const THexCoord& h) {
  if (!h.OnBoard()) return false;
  if (!GetTerrainType(st.Terrain[static_cast<size_t>(HexIndex(h))]).Passable) return false;
  return std::none_of(st.Units.begin(), st.Units.end(),
                      [&](const TUnit& u) { return u.Alive && u.Pos == h; });
}

constexpr int kSloop = 1;

}  // namespace

bool WelcomeShows(const TWelcomeSituation& AS) {
  // Once the caller stores the welcomed captain in WelcomedId, the last test stops the welcome
  // from showing again for that captain.
  return AS.HasCaptain && AS.MenuShowing && !AS.GuideRunning && !AS.MessageShown &&
         !AS.CaptainScreensShowing && !GuideIsOff(AS.Flags) && AS.WelcomedId != AS.CaptainId;
}

bool LessonAllowsHex(bool ALesson, bool APending, std::string_view AAllow, const TSimState& AState,
                     int ASelected, const std::vector<THexCoord>& ARoute, const THexCoord& AHex) {
  // The order matters: outside a lesson every hex is taken, and a pending animation blocks clicks
  // even when the allow text is empty.
  if (!ALesson) return true;
  if (APending) return false;
  if (AAllow.empty()) return true;
  if (AAllow == "none") return false;
  // The allowed hexes are rebuilt from the live state on each click, so "plan" follows the current
  // route.
  const std::vector<THexCoord> allowed = GuideHexes(AState, ASelected, ARoute, AAllow);
  return std::find(allowed.begin(), allowed.end(), AHex) != allowed.end();
}

std::optional<THexCoord> TrainingSpawnHex(const TSimState& AState) {
  static constexpr THexCoord preferred[] = {{11, 9}, {12, 9}, {10, 9}, {11, 8}, {12, 8}};
  for (const THexCoord& h : preferred)
    if (FreeAndPassable(AState, h)) return h;
  // Distance is the outer loop, so the nearest ring wins. Within a ring the first hex by column,
  // then row, is chosen.
  for (int d = 1; d <= 3; ++d)
    for (int q = 0; q < BoardSize; ++q)
      for (int r = 0; r < BoardSize; ++r) {
        const THexCoord h{q, r};
        if (h.Distance(TrainingSpawnCentre) == d && FreeAndPassable(AState, h)) return h;
      }
  return std::nullopt;
}

TUnit TrainingPirate(const THexCoord& AHex) {
  const TUnitType& type = GetUnitType(kSloop);
  TUnit u;
  u.TypeId = kSloop;
  u.Owner = 2;
  u.Pos = AHex;
  u.Facing = 1;
  u.HP = 10;
  u.MaxHP = type.MaxHP;
  u.Damage = type.BaseWeaponDamage;
  u.Move = 4;
  u.MaxMove = 4;
  u.Skill = 100;
  u.Alive = true;
  return u;
}

std::string TrainingReinforce(TSimState& AState, bool& AJoined) {
  // The size check counts every entry in Units, whatever its Alive state. After the push there are
  // four entries, so the check also stops a second pirate.
  if (AJoined || AState.Units.size() != 3) return {};
  const std::optional<THexCoord> at = TrainingSpawnHex(AState);
  if (!at) return {};
  const TUnit pirate = TrainingPirate(*at);
  AState.Units.push_back(pirate);
  AJoined = true;
  // snprintf cuts a longer line to fit the 96-byte buffer.
  char line[96];
  std::snprintf(line, sizeof line, "Výcvik: připlul další pirát na [%d,%d] (%d/%d HP)", at->Q,
                at->R, pirate.HP, pirate.MaxHP);
  return line;
}

void PrepareTrainingBattle(TSimState& AState) {
  // Only the ship at index 2 is changed, and only when side 2 owns it.
  if (AState.Units.size() > 2 && AState.Units[2].Owner == 2) {
    AState.Units[2].Move = 4;
    AState.Units[2].MaxMove = 4;
  }
}

void PrepareShipTraining(TSimState& AState) {
  for (TUnit& u : AState.Units)
    if (u.Alive && u.Owner == 2) u.HP = ShipTrainingHP(u.MaxHP);
}

bool ShipTrainingWarns(const TSimState& AState, Byte ALocalSide) {
  const auto& ships = AState.Units;
  bool canFire = false;
  // First stage: the loop stops at the first live local ship that has an attack among its legal
  // actions. If no ship has one, there is no warning.
  for (size_t i = 0; i < ships.size() && !canFire; ++i) {
    if (!ships[i].Alive || ships[i].Owner != ALocalSide) continue;
    for (const TGameAction& a : LegalActions(AState, static_cast<int>(i)))
      if (a.Kind == akAttack) {
        canFire = true;
        break;
      }
  }
  if (!canFire) return false;
  for (const TUnit& foe : ships) {
    if (!foe.Alive || foe.Owner == ALocalSide) continue;
    // The threat uses each enemy's own effective attack range against its distance to every live
    // local ship.
    const int reach = EffectiveAttackRange(foe);
    for (const TUnit& mine : ships)
      if (mine.Alive && mine.Owner == ALocalSide && foe.Pos.Distance(mine.Pos) <= reach)
        return true;
  }
  return false;
}

}  // namespace kel
