// How long one redraw of the preview takes: every step of a held spin-edit arrow redraws the
// whole picture synchronously, so it has to stay well below one frame (16.7 ms at 60 Hz).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <optional>

#include "engine/symbol.h"
#include "windows/controls/bitmap_image.h"
#include "windows/controls/spin_edit.h"
#include "windows/preview/form2.h"

namespace {

using codicebarre::TForm2;

// Arguments: code length (8 or 13), bar height, module width.
void BM_RedrawBarcodeToQImage(benchmark::State& state) {
  const std::u16string code = state.range(0) == 8 ? u"21000249" : u"4006381333931";
  codicebarre::SymbolSettings settings;
  settings.BarHeight = static_cast<std::int32_t>(state.range(1));
  settings.ModuleWidth = static_cast<double>(state.range(2));
  // The picture is kept the way the window keeps it: owned by the image control, which Qt sees
  // as an image in place.
  codicebarre::TImage shown;
  std::u16string caption;
  for (auto _ : state) {
    codicebarre::Result<codicebarre::RenderedPicture> rendered =
        codicebarre::RedrawBarcode(settings, code);
    shown.SetPicture(std::move(rendered->Picture));
    caption = std::move(rendered->Caption);
    benchmark::DoNotOptimize(shown.Picture().constBits());
  }
  state.SetLabel(QString::fromStdU16String(caption).toStdString());
}
BENCHMARK(BM_RedrawBarcodeToQImage)
    ->Args({8, 240, 6})     // the first preview: 434 x 252
    ->Args({13, 240, 6})    // 644 x 252
    ->Args({13, 1988, 10})  // 1052 x 2000
    ->Unit(benchmark::kMillisecond);

// The whole handler path of one arrow step: the text changes, SpinEdit1Change redraws into the
// window; with repaint, the picture is also painted on the (offscreen) screen.
void BM_SpinEditStep(benchmark::State& state) {
  TForm2 form;
  form.SpinEdit1->SetValue(static_cast<std::int32_t>(state.range(0)));
  form.SpinEdit2->SetValue(static_cast<std::int32_t>(state.range(1)));
  codicebarre::CurrentCode = u"4006381333931";
  form.show();
  QApplication::processEvents();
  const bool repaint = state.range(2) != 0;
  std::int32_t step = 1;
  for (auto _ : state) {
    form.SpinEdit1->stepBy(step);
    step = -step;
    if (repaint) form.Image1->repaint();
  }
  state.SetLabel(form.Label4->text().toStdString());
  form.hide();
}
BENCHMARK(BM_SpinEditStep)
    ->Args({240, 6, 0})
    ->Args({240, 6, 1})
    ->Args({1988, 10, 0})
    ->Args({1988, 10, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
