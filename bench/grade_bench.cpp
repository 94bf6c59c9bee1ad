// The predicted grade of one symbol: the drawing on the printer's dots, ten scan profiles through
// the aperture, each graded. EAN-13 in the gs1 layout at 300 dpi, 4 dots a module, on each preset
// printer; and an ITF-14 and a GS1-128 on a 300-dpi thermal printer. Goal: at most 2 ms for one
// EAN-13, median of 200.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "engine/gs1_symbols.h"
#include "engine/symbol.h"
#include "readback/grade.h"

namespace {

using codicebarre::Symbology;

codicebarre::Drawing Gs1Drawing(const std::u16string& code, codicebarre::SymbologyChoice chosen,
                                int dots) {
  codicebarre::SymbolSettings s;
  s.Chosen = chosen;
  s.Layout = codicebarre::SymbolLayout::Gs1;
  s.Dpi = 300;
  s.ModuleWidth = dots;
  if (chosen) {
    codicebarre::Result<codicebarre::Drawing> d = codicebarre::DrawSymbol(s, code);
    return d ? *d : codicebarre::Drawing();
  }
  return *codicebarre::DrawSymbol(s, code);
}

// Argument: the preset printer's index.
void BM_GradeEan13(benchmark::State& state) {
  const codicebarre::Drawing d = Gs1Drawing(u"4006381333931", std::nullopt, 4);
  const codicebarre::readback::PrinterModel printer =
      codicebarre::readback::PrinterPresets()[static_cast<std::size_t>(state.range(0))];
  codicebarre::readback::SymbolGrade g;
  for (auto _ : state) {
    g = codicebarre::readback::GradeDrawing(d, Symbology::Ean13, printer);
    benchmark::DoNotOptimize(g);
  }

  state.SetLabel(printer.Name + ": " + codicebarre::readback::GradeStatusLine(g));
}
BENCHMARK(BM_GradeEan13)
    ->DenseRange(0, 4)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_GradeCarton(benchmark::State& state) {
  const bool itf = state.range(0) == 0;
  const codicebarre::Drawing d =
      itf ? Gs1Drawing(u"15400141288763", Symbology::Itf14, 6)
          : Gs1Drawing(u"(01)04006381333931(10)ABC123", Symbology::Gs1_128, 6);
  const codicebarre::readback::PrinterModel printer =
      *codicebarre::readback::FindPrinterPreset("termico-300");
  codicebarre::readback::SymbolGrade g;
  for (auto _ : state) {
    g = codicebarre::readback::GradeDrawing(d, itf ? Symbology::Itf14 : Symbology::Gs1_128,
                                            printer);
    benchmark::DoNotOptimize(g);
  }
  state.SetLabel(std::string(itf ? "ITF-14: " : "GS1-128: ") + codicebarre::readback::GradeText(g));
}
BENCHMARK(BM_GradeCarton)
    ->DenseRange(0, 1)
    ->Iterations(1)
    ->Repetitions(100)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
