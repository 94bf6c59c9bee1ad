// The preview's check on every redraw: one read of a band across the bars and the measures of its
// drawing, at the window's default size (EAN-13, module 6, height 240: 644 x 252). The stress
// passes run when the window is idle and are timed apart; a batch file under --scan takes both.
// Goal: at most 2 ms per redraw, median of 200.
#include <benchmark/benchmark.h>

#include <optional>

#include "engine/raster.h"
#include "engine/symbol.h"
#include "readback/readiness.h"

namespace {

struct Shown {
  codicebarre::Drawing drawing;
  codicebarre::gfx::Bitmap picture;
};

Shown DefaultPreview(int height) {
  codicebarre::SymbolSettings settings;
  settings.BarHeight = height;
  codicebarre::Result<codicebarre::Drawing> drawing =
      codicebarre::DrawSymbol(settings, u"4006381333931");
  codicebarre::gfx::Bitmap picture = codicebarre::RasterizeDrawing(*drawing);
  return {std::move(*drawing), std::move(picture)};
}

// Argument: the bar height (240 reads; at 55 the digits leave no row of bars alone to read).
void BM_CheckOnRedraw(benchmark::State& state) {
  const Shown shown = DefaultPreview(static_cast<int>(state.range(0)));
  bool readable = false;
  for (auto _ : state) {
    const codicebarre::readback::Readiness r =
        codicebarre::readback::CheckPicture(shown.drawing, shown.picture, "4006381333931");
    readable = r.Readable;
    benchmark::DoNotOptimize(readable);
  }
  state.SetLabel(
      readable ? "leggibile"
               : codicebarre::readback::CheckPicture(shown.drawing, shown.picture, "4006381333931")
                     .Reason);
}
BENCHMARK(BM_CheckOnRedraw)
    ->Arg(240)
    ->Arg(55)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_StressPassesWhenIdle(benchmark::State& state) {
  const Shown shown = DefaultPreview(240);
  const codicebarre::readback::Readiness checked =
      codicebarre::readback::CheckPicture(shown.drawing, shown.picture, "4006381333931");
  for (auto _ : state) {
    codicebarre::readback::Readiness r = checked;
    codicebarre::readback::RunStressPasses(r, shown.picture);
    benchmark::DoNotOptimize(r.Stress.Half);
  }
}
BENCHMARK(BM_StressPassesWhenIdle)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// What --scan adds to every file of a batch: the read and the three stress passes over one band.
void BM_CheckWithStressPerFile(benchmark::State& state) {
  const Shown shown = DefaultPreview(240);
  for (auto _ : state) {
    const codicebarre::readback::Readiness r = codicebarre::readback::CheckPictureWithStress(
        shown.drawing, shown.picture, "4006381333931", 24);
    benchmark::DoNotOptimize(r.Stress.Half);
  }
}
BENCHMARK(BM_CheckWithStressPerFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
