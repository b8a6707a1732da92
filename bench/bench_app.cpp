// Painting the board: a full repaint of mission 4 into a 1600 x 900 image with the raster
// engine, at the closest zoom and at the widest, plain and with a plan on the board.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "app/board_view.h"
#include "rules/missions.h"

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

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
