// The board for --screenshots: mission 0 as a battle starts, a planned route, an enemy's
// reach and a close-up with flames and a locked target. Each shows the battle page with its
// bars, as a battle does.
#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <vector>

#include "app/battle_screen/battle_state.h"
#include "app/board/board_camera.h"
#include "app/board/board_view.h"
#include "app/shell/main_window.h"
#include "rules/format.h"
#include "rules/hex.h"
#include "rules/missions.h"

namespace kel {

namespace {

// A battle of the mission on the battle page.
void StartDemo(TFormMain& w, int AMission) {
  w.NewGame(AMission, 2);
  w.SetUIMode(1);
  w.ShowBoardPage();
}

// A route inside the selected ship's reach, found breadth first (the planner proper comes
// with the input).
std::vector<THexCoord> RouteTo(const TBattleScreenState& st, const THexCoord& AGoal) {
  const TUnit* u = st.SelectedUnit();
  if (!u) return {};
  std::array<bool, CellCount> inReach{};
  for (const TReachableHex& r : st.FReach) inReach[static_cast<size_t>(HexIndex(r.Coord))] = true;
  std::array<int, CellCount> prev;
  prev.fill(-2);
  std::deque<int> open{HexIndex(u->Pos)};
  prev[static_cast<size_t>(open.front())] = -1;
  while (!open.empty()) {
    const int c = open.front();
    open.pop_front();
    if (c == HexIndex(AGoal)) break;
    for (const THexCoord& n : HexNeighbours(IndexToHex(c))) {
      if (!n.OnBoard()) continue;
      const int ni = HexIndex(n);
      if (!inReach[static_cast<size_t>(ni)] || prev[static_cast<size_t>(ni)] != -2) continue;
      prev[static_cast<size_t>(ni)] = c;
      open.push_back(ni);
    }
  }
  std::vector<THexCoord> path;
  for (int c = HexIndex(AGoal); c >= 0 && prev[static_cast<size_t>(c)] != -2;
       c = prev[static_cast<size_t>(c)])
    path.insert(path.begin(), IndexToHex(c));
  return path;
}

// Camera at a zoom level, centred on a hex, without animation.
void Aim(TFormMain& w, const THexCoord& AHex, int ALevel) {
  TBoardView* b = w.Board();
  TBoardCamera& cam = b->Camera();
  b->LayoutCamera(b->size());
  const float s = ZoomLevelToScale(ALevel, cam.MinBoardScale(), cam.MaxBoardScale());
  cam.SetCamera(s, 0, 0);
  const TPt p = cam.HexToScreen(AHex);
  cam.SetPan(static_cast<float>(b->width()) / 2 - p.X, static_cast<float>(b->height()) / 2 - p.Y);
  cam.ClampPan();
}

// Mission 4 with the first royal frigate selected and a route planned toward the enemy.
void PlanDemo(TFormMain& w) {
  StartDemo(w, 4);
  TBattleScreenState& st = w.Battle();
  for (size_t i = 0; i < st.FState.Units.size(); ++i)
    if (st.FState.Units[i].Owner == 1 && st.FState.Units[i].TypeId == 0) {
      st.FSelected = static_cast<int>(i);
      break;
    }
  if (st.FSelected < 0) return;
  st.RefreshReach();
  const TUnit& u = *st.SelectedUnit();
  // The reachable hex closest to the nearest pirate that still leaves AP for a salvo.
  THexCoord goal = u.Pos;
  int best = 1 << 30;
  for (const TReachableHex& r : st.FReach) {
    if (u.Move - r.CostAP < 2) continue;
    for (const TUnit& e : st.FState.Units)
      if (e.Alive && e.Owner == 2 && r.Coord.Distance(e.Pos) < best) {
        best = r.Coord.Distance(e.Pos);
        goal = r.Coord;
      }
  }
  st.FPlannedPath = RouteTo(st, goal);
  if (st.FPlannedPath.size() >= 2) {
    const size_t n = st.FPlannedPath.size();
    st.FPlannedEndFacing = HexDirectionTo(st.FPlannedPath[n - 2], st.FPlannedPath[n - 1]);
  }
  w.SetStatus(QStringLiteral("Cíl: [%1,%2] | Cena: %3/%4 AP — klikni znovu pro plavbu")
                  .arg(goal.Q)
                  .arg(goal.R)
                  .arg(st.PlannedCost())
                  .arg(u.Move));
  Aim(w, goal, 4);
}

// Mission 4 with a pirate inspected: where it can sail and fire.
void PreviewDemo(TFormMain& w) {
  StartDemo(w, 4);
  TBattleScreenState& st = w.Battle();
  for (size_t i = 0; i < st.FState.Units.size(); ++i)
    if (st.FState.Units[i].Owner == 2 && st.FState.Units[i].TypeId == 0) {
      st.FInspectedUnitIdx = static_cast<int>(i);  // the first pirate frigate
      break;
    }
  if (st.FInspectedUnitIdx >= 0)
    Aim(w, st.FState.Units[static_cast<size_t>(st.FInspectedUnitIdx)].Pos, 5);
  w.SetStatus(QStringLiteral("Pirátská loď: kam dopluje (světle) a kam dostřelí (červeně)"));
}

// Mission 0 at the closest zoom on the convoy, with flames and a locked target.
void CloseUpDemo(TFormMain& w) {
  StartDemo(w, 0);
  TBattleScreenState& st = w.Battle();
  st.FSelected = 1;
  st.RefreshReach();
  st.FLockedTargetIdx = 4;
  st.AddBurn({3, 4}, 1);
  st.FState.Units[2].HasActedThisTurn = true;
  st.FState.Units[3].HP = st.FState.Units[3].MaxHP / 3;
  Aim(w, {4, 9}, 3);
  w.SetStatus(QStringLiteral("Vybrána loď k manévru"));
}

}  // namespace

void RenderBoardScreens(TFormMain& w, const std::function<void(const char*)>& ASave) {
  // Start-up leaves the window on the menu with mission 0 ready.
  w.SetUIMode(1);
  w.ShowBoardPage();
  w.SetStatus(
      QString::fromStdString(Fmt("⚓ Bitva zahájena (Mise 1: %s)", MissionName(GetMission(0)))));
  ASave("board_mission0");
  PlanDemo(w);
  ASave("board_plan");
  PreviewDemo(w);
  ASave("board_enemy_preview");
  CloseUpDemo(w);
  ASave("board_closeup");
}

}  // namespace kel
