// Painting the board: a full repaint of mission 4 into a 1600 x 900 image with the raster
// engine, at the closest zoom and at the widest, plain and with a plan on the board; one
// frame of a sinking broadside at the closest zoom. And the UI thread while the computer
// plays a turn: the longest gap between 20 ms timer ticks. And building the codex's pages, the
// replay list's rows and zip, and a map editor's stroke with its check.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/board/board_view.h"
#include "app/codex/codex_pages.h"
#include "app/replay/replay_list.h"
#include "app/shell/main_window.h"
#include "app/tools/map_editor.h"
#include "records/user_dirs.h"
#include "rules/actions.h"
#include "rules/missions.h"
#include "rules/playout.h"

namespace {

using namespace kel;

struct TBoard {
  TBattleScreenState St;
  TBoardView View{St};
  QImage Img{1600, 900, QImage::Format_ARGB32_Premultiplied};

  // AZoomLevel 1 is the closest, 10 the widest; APlan selects a frigate and plans a route.
  TBoard(int AZoomLevel, bool APlan) {
    St.FState = CreateBattleState(GetMission(4));
    St.FLookBase = CurrentShipLook();
    St.ApplySideColours(2);
    View.LayoutCamera(QSizeF(1600, 900));
    TBoardCamera& cam = View.Camera();
    const TUnit& u = St.FState.Units[7];
    cam.SetCamera(ZoomLevelToScale(AZoomLevel, cam.MinBoardScale(), cam.MaxBoardScale()), 0, 0);
    const TPt p = cam.HexToScreen(u.Pos);
    cam.SetPan(800 - p.X, 450 - p.Y);
    if (APlan) {
      St.FSelected = 7;
      St.RefreshReach();
      const THexCoord a = u.Pos.StepInDir(4);
      St.FPlannedPath = {u.Pos, a, a.StepInDir(4)};
      St.FPlannedEndFacing = 4;
    }
  }
  void Paint() {
    QPainter p(&Img);
    View.RenderBoard(p, QSizeF(1600, 900));
  }
};

void Run(benchmark::State& state, int ALevel, bool APlan) {
  TBoard b(ALevel, APlan);
  b.Paint();  // pictures decoded and rasterised once, as on screen after the first frame
  for (auto _ : state) {
    b.Paint();
    benchmark::DoNotOptimize(b.Img.constBits());
  }
}

void BM_PaintMission4Closest(benchmark::State& s) {
  Run(s, 1, false);
}
void BM_PaintMission4Widest(benchmark::State& s) {
  Run(s, 10, false);
}
void BM_PaintMission4ClosestWithPlan(benchmark::State& s) {
  Run(s, 1, true);
}
void BM_PaintMission4WidestWithPlan(benchmark::State& s) {
  Run(s, 10, true);
}
BENCHMARK(BM_PaintMission4Closest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintMission4Widest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintMission4ClosestWithPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintMission4WidestWithPlan)->Unit(benchmark::kMillisecond);

// A frigate's broadside that sinks the ship two hexes away, the frigate posed as the
// animation shows it; each iteration paints the next of the shot's 38 frames, so the time
// is the mean over the whole shot (pictures already rasterised for this zoom).
void BM_PaintSinkingBroadsideClosest(benchmark::State& state) {
  TBoard b(1, false);
  const TUnit& u = b.St.FState.Units[7];
  TAnimState anim;
  anim.ShotFrom = u.Pos;
  anim.ShotHex = u.Pos.StepInDir(1).StepInDir(1);
  anim.ShotKill = true;
  anim.ShotTotal = ShotFramesKill;
  anim.ShotAlpha = 1;
  b.St.FAnimating = true;
  b.St.FAnimUnit = 7;
  const THexCenter c = HexCenter(u.Pos);
  b.St.FAnimPos = {c.X, c.Y};
  b.St.FAnimFacingDeg = 0;
  b.View.Painter().OnShotFx = [&](QPainter& p, double r) {
    PaintShotFx(p, anim, b.View.Camera(), r);
  };
  for (int f = ShotFramesKill; f >= 0; --f) {
    anim.ShotFrame = f;
    b.Paint();
  }
  int frame = ShotFramesKill;
  for (auto _ : state) {
    anim.ShotFrame = frame;
    b.Paint();
    benchmark::DoNotOptimize(b.Img.constBits());
    frame = frame > 0 ? frame - 1 : ShotFramesKill;
  }
}
BENCHMARK(BM_PaintSinkingBroadsideClosest)->Unit(benchmark::kMillisecond);

// The window offscreen at 1600 x 900, mission 4 (index 3) against the level-5 computer at
// normal animation speed with shots: the player ends the first turn, the computer searches
// and plays its turn back. Counter worst_gap_ms: the longest time between two ticks of a
// 20 ms timer on the UI thread over the whole computer turn (search and playback); actions:
// how many the computer played.
void BM_AITurnWorstStall(benchmark::State& state) {
  const std::string docs = "/tmp/kel_bench_docs_" + std::to_string(getpid());
  std::filesystem::create_directories(docs);
  SetDocumentsDir(docs);
  double worst = 0, ticks = 0, actions = 0;
  for (auto _ : state) {
    TFormMain w;
    w.resize(1600, 900);
    w.show();
    QApplication::processEvents();
    w.NewGame(3, 5);
    TBattleScreenState& b = w.Battle();
    b.FSpeedMine = b.FSpeedOpp = 2;
    b.FAnimShotOn = true;
    QApplication::processEvents();
    QElapsedTimer clock;
    qint64 last = -1, gap = 0;
    int n = 0;
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      if (last >= 0) gap = std::max(gap, now - last);
      last = now;
      ++n;
    });
    clock.start();
    probe.start();
    w.EndPlayerTurn();
    while (b.FAIThinking || w.Animating())
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probe.stop();
    worst = static_cast<double>(gap) / 1e6;
    ticks = n;
    actions = 0;
    for (const std::string& l : w.Log().Lines())
      if (l.find("[Piráti]") != std::string::npos) ++actions;
  }
  state.counters["worst_gap_ms"] = worst;
  state.counters["probe_ticks"] = ticks;
  state.counters["actions"] = actions;  // the computer's actions played back
  SetDocumentsDir("");
  std::error_code ec;
  std::filesystem::remove_all(docs, ec);
}
BENCHMARK(BM_AITurnWorstStall)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The work before the codex first shows: every page with its figures and diagrams.
void BM_CodexBuildItems(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuildCodexItems());
}
BENCHMARK(BM_CodexBuildItems)->Repetitions(5)->Unit(benchmark::kMillisecond);

// Twenty replays of long random battles (the list keeps the newest 20) in a folder of their own.
struct TReplayFolder {
  std::string Dir = "/tmp/kel_bench_list_" + std::to_string(getpid());
  std::vector<std::string> Files;
  TReplayFolder() {
    std::filesystem::create_directories(Dir);
    for (int i = 0; i < 20; ++i) {
      TReplay r;
      r.MissionName = MissionName(GetMission(4));
      r.Created = {2026, 12, 1 + i, 12, 0, 0};
      TSimState st = CreateBattleState(GetMission(4));
      TPlayoutRng rng{static_cast<std::uint64_t>(i + 1)};
      std::vector<TGameAction> scratch;
      for (int n = 0, steps = 0; n < 400 && st.CheckVictory(vtImmediate) == 0;) {
        TGameAction a;
        if (steps++ < 60 && PickRandomAction(st, rng, a, scratch)) {
          r.AddAction(st, a);
          st = ApplyAction(st, a);
          ++n;
          continue;
        }
        steps = 0;
        if (st.CheckVictory(vtEndOfTurn) != 0) break;
        st.EndTurn();
      }
      Files.push_back(NewReplayFileName(r.Created));
      Files.back() = Dir + "/" + std::filesystem::path(Files.back()).filename().string();
      r.SaveToFile(Files.back());
    }
  }
  ~TReplayFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
};

// Opening the replay list: every file read for its row's summary.
void BM_ReplayListRows(benchmark::State& state) {
  TReplayFolder folder;
  std::uintmax_t bytes = 0;
  for (const std::string& f : folder.Files) bytes += std::filesystem::file_size(f);
  for (auto _ : state)
    for (const std::string& f : folder.Files) benchmark::DoNotOptimize(ReplayRowText(f));
  state.counters["kib_read"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_ReplayListRows)->Unit(benchmark::kMillisecond);

// "📤 Poslat vybrané" with all twenty selected: read, deflate, write the zip atomically.
void BM_PackTwentyReplays(benchmark::State& state) {
  TReplayFolder folder;
  const std::string zip = folder.Dir + "/bitvy.zip";
  for (auto _ : state) benchmark::DoNotOptimize(PackReplays(folder.Files, zip));
  state.counters["zip_kib"] = static_cast<double>(std::filesystem::file_size(zip)) / 1024.0;
}
BENCHMARK(BM_PackTwentyReplays)->Unit(benchmark::kMillisecond);

// One hex of a drag stroke in the map editor and the map check the page runs after it, on
// mission 4's board.
void BM_EditorStrokeHexAndCheck(benchmark::State& state) {
  TMapV2 map;
  map.Mission = GetMission(4);
  TMapEditor ed = EditorFromMap(map);
  int i = 0;
  for (auto _ : state) {
    ed.Pattern = (i / CellCount) % 2 == 0 ? 1 : 0;  // shallows, then sea again
    EditorDrag(ed, IndexToHex(i++ % CellCount));
    benchmark::DoNotOptimize(CheckEditorMap(ed, "Mise 5"));
  }
}
BENCHMARK(BM_EditorStrokeHexAndCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // A battle that ends saves its replay: never beside the binary.
  setenv("KEL_REPLAY_DIR", ("/tmp/kel_bench_replays_" + std::to_string(getpid())).c_str(), 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
