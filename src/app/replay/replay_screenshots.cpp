// The replay viewer for --screenshots: a recorded skirmish mid-film with its bar and
// caption, the cinema, the end card, and the replay list with a row selected.
#include <QApplication>
#include <QTemporaryDir>
#include <functional>

#include "app/board/board_view.h"
#include "app/replay/replay_list_page.h"
#include "app/replay/replay_viewer.h"
#include "app/shell/main_window.h"
#include "app/shell/message_frame.h"
#include "records/state_hash.h"
#include "rules/actions.h"
#include "rules/missions.h"
#include "rules/playout.h"

namespace kel {

namespace {

// A battle of random legal actions on mission 1, recorded as the battle screen records one.
TReplay Skirmish(const TLocalDateTime& AWhen) {
  TReplay r;
  r.AppVersion = std::string(kAppVersion);
  r.Mode = "ai";
  r.Royal = "Kapitán";
  r.Pirate = "Lodník (AI)";
  r.Title = "🏆 VÍTĚZSTVÍ!";
  r.Desc = "Pirátská flotila byla potopena.";
  r.MissionId = 1;
  r.MissionName = MissionName(GetMission(1));
  r.Created = AWhen;
  TSimState st = CreateBattleState(GetMission(1));
  TPlayoutRng rng{5};
  std::vector<TGameAction> scratch;
  for (int n = 0, steps = 0; n < 60 && st.CheckVictory(vtImmediate) == 0;) {
    TGameAction a;
    if (steps++ < 40 && PickRandomAction(st, rng, a, scratch)) {
      r.AddAction(st, a);
      st = ApplyAction(st, a);
      ++n;
      continue;
    }
    steps = 0;
    if (st.CheckVictory(vtEndOfTurn) != 0) break;
    st.EndTurn();
  }
  r.FinalHash = StateHash(st);
  return r;
}

}  // namespace

void RenderReplayScreens(TFormMain& w, const std::function<void(const char*)>& ASave) {
  // The replays of the pictures live in a folder of their own, never the player's.
  QTemporaryDir dir;
  SetReplayDir(dir.path().toStdString());
  std::string first;
  for (int day = 1; day <= 3; ++day) {
    TReplay r = Skirmish({2026, 12, day + 10, 18, 20 + day, 5});
    const std::string path = NewReplayFileName(r.Created);
    r.SaveToFile(path);
    if (first.empty()) first = path;
  }

  TReplayViewer& v = *w.Viewer();
  if (v.OpenFile(first, false)) {
    TBattleScreenState& b = w.Battle();
    b.FSpeedOpp = 0;
    b.FAnimShotOn = false;
    // Up to the first broadside, so the board shows a hit; the camera on the gunner.
    for (int i = 0; i < 200 && !v.Watch().Ended(); ++i) {
      v.Tick();
      if (!v.Caption().contains(QStringLiteral("pálí"))) continue;
      const TReplayWatch& watch = v.Watch();
      const TReplayFrame& f = watch.Replay().Frames[static_cast<size_t>(watch.Frame())];
      const int u = f.Acts[static_cast<size_t>(watch.Act() - 1)].A.UnitIndex;
      w.Board()->ZoomToHex(b.FState.Units[static_cast<size_t>(u)].Pos, w.Board()->Camera().Scale(),
                           true);
      break;
    }
    // The camera's glide and the cards' places settle before the picture.
    for (int j = 0; j < 200 && w.Board()->ZoomTimer().isActive(); ++j)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    w.Board()->repaint();
    QApplication::processEvents();
    b.FSpeedOpp = 2;
    ASave("replay");
    v.BarClick(rbKino);
    ASave("replay_kino");
    v.SetKino(false);
    b.FSpeedOpp = 0;
    for (int i = 0; i < 2000 && !v.Watch().Ended(); ++i) {
      v.Tick();
      // A move the pictures' timers started runs to its end.
      for (int j = 0; j < 200 && b.FAnimating; ++j)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    b.FSpeedOpp = 2;
    v.UpdateBar();
    ASave("replay_end");
    v.Stop(false);
  }
  w.Msg()->CloseOverlay();
  w.ShowMenu();
  v.ShowList();
  if (v.List()) v.List()->RowClick(1);
  ASave("replay_list");
  w.ShowMenu();
  SetReplayDir("");
}

}  // namespace kel
