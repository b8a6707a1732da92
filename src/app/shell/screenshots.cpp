#include "app/shell/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStackedWidget>
#include <algorithm>
#include <deque>
#include <functional>

#include "app/board/assets.h"
#include "app/board/board_view.h"
#include "app/screens/menu_frame.h"
#include "app/screens/result_frame.h"
#include "app/shell/log_page.h"
#include "app/shell/main_window.h"
#include "rules/gunnery.h"
#include "rules/missions.h"

namespace kel {

// menu_screenshots.cpp
void RenderMenuScreens(TFormMain& w, const std::function<void(const char*)>& ASave);
// campaign_screenshots.cpp
void RenderCampaignScreens(TFormMain& w, const std::function<void(const char*)>& ASave);
// captain_screenshots.cpp
void RenderCaptainScreens(TFormMain& w, const std::function<void(const char*)>& ASave);
// hud_screenshots.cpp
void RenderHudScreens(TFormMain& w, const std::function<void(const char*)>& ASave);

namespace {

struct TShotSize {
  const char* Name;
  int W;
  int H;
  double Dpr;
};

constexpr TShotSize kSizes[] = {{"phone", 360, 640, 3.0}, {"desktop", 1600, 900, 1.0}};

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

QImage Grab(QWidget& AWindow, double ADpr) {
  Settle();
  QImage img(static_cast<int>(AWindow.width() * ADpr), static_cast<int>(AWindow.height() * ADpr),
             QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(ADpr);
  img.fill(Qt::black);
  AWindow.render(&img);
  return img;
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
  w.NewGame(4, 2);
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
  w.NewGame(4, 2);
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
  w.NewGame(0, 2);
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

void ResultDemo(TFormMain& w) {
  TfrmResult* r = w.Result();
  r->ShowResult(QStringLiteral("END_WIN1_3"), QStringLiteral("🏆 VÍTĚZSTVÍ!"),
                QStringLiteral("Chráněná loď (Obchodní konvoj) doplula do cíle.\n"
                               "ELO 1216 · výhry 1 · prohry 0"),
                QStringLiteral("Tah 9 · přežilo: Královští 4/4 · Piráti 1/3"), AvatarResName(0),
                QStringLiteral("Kapitán · Královští  🏆"), QStringLiteral("FACE_AI_2"),
                QStringLiteral("Korzár (AI) · Piráti"), true, false);
  r->SetReplay(true);
  r->SetAgainCaption(QStringLiteral("⟲ Znovu"));
  r->SetMenuCaption(QStringLiteral("Zpět do menu"));
  static_cast<QStackedWidget*>(r->parentWidget())->setCurrentWidget(r);
}

}  // namespace

QStringList RenderScreenshots(const QString& ADir, QString& AError) {
  QStringList written;
  if (!QDir().mkpath(ADir)) {
    AError = QStringLiteral("nelze vytvořit složku %1").arg(ADir);
    return {};
  }
  for (const TShotSize& size : kSizes) {
    TFormMain w;
    w.resize(size.W, size.H);
    w.show();
    Settle();
    if (w.width() != size.W || w.height() != size.H) {
      AError = QStringLiteral("okno má %1 × %2 místo %3 × %4")
                   .arg(w.width())
                   .arg(w.height())
                   .arg(size.W)
                   .arg(size.H);
      return {};
    }
    auto save = [&](const char* AScreen) {
      const QString path =
          QDir(ADir).filePath(QStringLiteral("%1_%2.png").arg(size.Name).arg(AScreen));
      if (Grab(w, size.Dpr).save(path))
        written << path;
      else
        AError = QStringLiteral("nelze zapsat %1").arg(path);
    };

    // The first start asks for the captain before anything else.
    if (w.FirstRun()) {
      save("captain_first_run");
      w.ShowMenu();
    }
    save("board_mission0");
    PlanDemo(w);
    save("board_plan");
    PreviewDemo(w);
    save("board_enemy_preview");
    CloseUpDemo(w);
    save("board_closeup");
    RenderHudScreens(w, save);

    w.NewGame(0, 2);
    w.SetStatus(QStringLiteral("⚓ Kapitán: Kapitán"));
    w.ShowInfo(QStringLiteral("⚓ Vyplouváme"),
               QStringLiteral("Mise 1: Úžina Černovouse (Eskorta)\nCíl: Doprovoď konvoj do "
                              "přístavu [4,0] (limit 16 tahů)"),
               3, mkInfo);
    save("message_note");
    w.Msg()->CloseOverlay();
    w.TrySuspendBattle();
    save("message_question");
    w.Msg()->PressNo();
    Settle();

    w.LogTopClick();
    save("log");
    w.ShowBoardPage();

    ResultDemo(w);
    save("result");

    w.ShowMenu();
    save("menu");
    RenderMenuScreens(w, save);
    RenderCaptainScreens(w, save);
    RenderCampaignScreens(w, save);
    w.close();
  }
  if (written.isEmpty() && AError.isEmpty()) AError = QStringLiteral("nic nevykresleno");
  return written;
}

}  // namespace kel
