#include "windows/print/print_job.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <cmath>

#include "engine/check_digit.h"
#include "engine/gs1_symbols.h"
#include "engine/raster.h"
#include "engine/settings.h"
#include "engine/symbol.h"
#include "output/pages.h"
#include "platform/local_date.h"
#include "readback/readiness.h"
#include "util/decimal.h"
#include "util/unicode.h"
#include "windows/print/drawing_painter.h"

namespace codicebarre {
namespace {

std::string Mm(double v) {
  return ShortDecimal(v, 2);
}

}  // namespace

std::optional<std::u16string> PriceLine(const std::u16string& typed, std::string* why) {
  const std::optional<std::string> line = codicebarre::PriceLine(ToUtf8(typed), why);
  if (!line) return std::nullopt;
  return FromUtf8(*line);
}

PrintRequest ItemRequest(const PrintRequest& r, const PrintItem& item) {
  PrintRequest one = r;
  one.Items.clear();
  one.Code = item.Code;
  one.Chosen = item.Chosen;
  one.Drawn = item.Drawn;
  one.Name = item.Name;
  one.Price = item.Price;
  one.Copies = item.Copies;
  return one;
}

LabelSettings SettingsFor(const PrintRequest& r, double dpi) {
  if (!r.Items.empty()) {
    // One layout for the whole list: room for the most lines any row has, the price larger when
    // any row has one.
    LabelSettings s = SettingsFor(ItemRequest(r, r.Items.front()), dpi);
    for (const PrintItem& item : r.Items) {
      const LabelSettings one = SettingsFor(ItemRequest(r, item), dpi);
      s.TextLines = std::max(s.TextLines, one.TextLines);
      s.LastLineScale = std::max(s.LastLineScale, one.LastLineScale);
    }
    return s;
  }
  LabelSettings s;
  if (r.Sizing == LabelSizing::Magnification) s.ModuleMm = kNominalModuleMm * r.Magnification / 100;
  if (r.Sizing == LabelSizing::ModuleMm) s.ModuleMm = r.ModuleMm;
  s.Dpi = dpi;
  s.DigitalLinkQr = r.DigitalLinkQr;
  const LabelContent content = ContentOf(r);
  s.TextLines = content.Lines[1].empty() ? (content.Lines[0].empty() ? 0 : 1) : 2;
  if (r.Design && r.Design->Automatic) {
    s.TextLines = std::min(s.TextLines, std::max(0, r.Design->AutomaticLines));
    s.DigitalLinkQr = s.DigitalLinkQr || r.Design->AutomaticQr;
  }
  // The price, the last line, reads before the name: larger.
  if (PriceLine(r.Price).value_or(std::u16string()).size() > 0) s.LastLineScale = kPriceLineScale;
  return s;
}

LabelContent ContentOf(const PrintRequest& r) {
  LabelContent c;
  c.Code = r.Code;
  c.Chosen = r.Chosen;
  // The lines typed, in order, an empty one taking no room.
  int line = 0;
  const std::u16string price = PriceLine(r.Price).value_or(std::u16string());
  for (const std::u16string* text : {&r.Name, &price}) {
    std::u16string trimmed = *text;
    while (!trimmed.empty() && trimmed.back() == u' ') trimmed.pop_back();
    while (!trimmed.empty() && trimmed.front() == u' ') trimmed.erase(trimmed.begin());
    if (!trimmed.empty()) c.Lines[line++] = trimmed;
  }
  return c;
}

bool HasFields(const PrintRequest& r) {
  return r.Design && !r.Design->Automatic;
}

namespace {

// The row a design draws for one label: the code, the name and price as columns "nome" and
// "prezzo", the counter of that label and copy, today.
design::RowData RowOf(const PrintRequest& r, const PrintItem& item, long long label, int copy) {
  design::RowData row;
  row.Code = item.Code;
  row.Chosen = item.Chosen;
  row.Cells = {ToUtf8(item.Name), ToUtf8(item.Price)};
  row.Titles = {"nome", "prezzo"};
  for (const design::Field& f : r.Design->Fields)
    if (f.Kind == design::FieldKind::Counter) {
      row.Counter = design::CounterValue(f, label, copy, std::max(1, item.Copies));
      break;
    }
  const platform::LocalDate today = platform::Today();
  row.Year = today.Year;
  row.Month = today.Month;
  row.Day = today.Day;
  return row;
}

std::vector<PrintItem> ItemsOf(const PrintRequest& r) {
  if (!r.Items.empty()) return r.Items;
  return {PrintItem{r.Code, r.Chosen, r.Name, r.Price, std::max(1, r.Copies), r.Drawn}};
}

// The request's code as it is drawn: as resolved before, else resolved here.
Symbol SymbolOf(const PrintRequest& r) {
  return r.Drawn ? *r.Drawn : DrawnSymbol(r.Chosen, r.Code);
}

// The design's own checks, and its size against the sheet's labels.
Error CheckDesign(const PrintRequest& r) {
  const design::LabelDesign& d = *r.Design;
  const std::vector<design::Problem> problems = design::Check(d);
  if (!problems.empty()) {
    std::string said;
    for (std::size_t i = 0; i < problems.size(); ++i)
      said += (i ? "; " : "") + design::Describe(problems[i], d);
    return Error(said);
  }
  if (std::fabs(d.WidthMm - r.Sheet.LabelWidthMm) > kSheetToleranceMm ||
      std::fabs(d.HeightMm - r.Sheet.LabelHeightMm) > kSheetToleranceMm)
    return Error("il modello è per etichette di " + Mm(d.WidthMm) + " × " + Mm(d.HeightMm) +
                 " mm, queste sono di " + Mm(r.Sheet.LabelWidthMm) + " × " +
                 Mm(r.Sheet.LabelHeightMm) + " mm");
  return {};
}

}  // namespace

Error DrawFirstLabel(const PrintRequest& r, double dpi, Drawing* label) {
  const std::vector<PrintItem> items = ItemsOf(r);
  return design::DrawDesign(*r.Design, RowOf(r, items.front(), 0, 0), SettingsFor(r, dpi), label);
}

Error PlanRequest(const PrintRequest& r, double dpi, LabelPlan* plan) {
  if (HasFields(r)) {
    if (Error e = CheckSheet(r.Sheet)) return e;
    if (Error e = CheckDesign(r)) return e;
    if (r.Start < 0 || r.Start >= r.Sheet.LabelsPerPage())
      return Error("prima etichetta " + std::to_string(r.Start + 1) + ": il foglio ne ha " +
                   std::to_string(r.Sheet.LabelsPerPage()));
    // The figures of the symbol as the automatic layout would size it, when it can.
    *plan = LabelPlan();
    const std::vector<PrintItem> items = ItemsOf(r);
    (void)PlanLabel(r.Sheet.LabelWidthMm, r.Sheet.LabelHeightMm, SettingsFor(r, dpi),
                    SymbolOf(ItemRequest(r, items.front())), plan);
    return {};
  }
  if (!r.Items.empty()) {
    // Every row is checked; the first one's plan is the figures'.
    for (std::size_t i = r.Items.size(); i-- > 0;) {
      PrintRequest one = ItemRequest(r, r.Items[i]);
      if (Error e = PlanRequest(one, dpi, plan))
        return r.Items.size() == 1 ? e
                                   : Error("etichetta " + std::to_string(i + 1) + " (" +
                                           ToUtf8(one.Code) + "): " + e.message());
    }
    return PlanLabel(r.Sheet.LabelWidthMm, r.Sheet.LabelHeightMm, SettingsFor(r, dpi),
                     SymbolOf(ItemRequest(r, r.Items.front())), plan);
  }
  if (r.Chosen || r.Code.find(u'+') != std::u16string::npos) {
    // A chosen kind or an add-on: the kind's own rule.
    if (const CodeReading reading = ReadCode(r.Code, r.Chosen); reading.Refusal)
      return reading.Refusal;
  } else if (CheckCode(r.Code).status == CheckDigitVerdict::Status::NotEan) {
    return VerifyCheckDigit(r.Code);
  }
  if (std::string why; !PriceLine(r.Price, &why)) return Error(why);
  if (Error e = CheckSheet(r.Sheet)) return e;
  if (r.Start < 0 || r.Start >= r.Sheet.LabelsPerPage())
    return Error("prima etichetta " + std::to_string(r.Start + 1) + ": il foglio ne ha " +
                 std::to_string(r.Sheet.LabelsPerPage()));
  return PlanLabel(r.Sheet.LabelWidthMm, r.Sheet.LabelHeightMm, SettingsFor(r, dpi), SymbolOf(r),
                   plan);
}

Error ComposePages(const PrintRequest& r, double dpi, const PageComposer::PageReady& ready) {
  LabelPlan plan;
  if (Error e = PlanRequest(r, dpi, &plan)) return e;
  PageComposer composer(r.Sheet, SettingsFor(r, dpi), r.Start, ready);
  if (HasFields(r)) {
    // Each copy drawn with its own counter; a field that refuses names the label and the field.
    const LabelSettings settings = SettingsFor(r, dpi);
    const std::vector<PrintItem> items = ItemsOf(r);
    for (std::size_t i = 0; i < items.size(); ++i)
      for (int c = 0; c < std::max(1, items[i].Copies); ++c) {
        Drawing label;
        if (Error e = design::DrawDesign(
                *r.Design, RowOf(r, items[i], static_cast<long long>(i), c), settings, &label))
          return items.size() == 1 ? e
                                   : Error("etichetta " + std::to_string(i + 1) + " (" +
                                           ToUtf8(items[i].Code) + "): " + e.message());
        if (Error e = composer.AddDrawn(label)) return e;
      }
    return composer.Finish();
  }
  if (r.Items.empty()) {
    if (Error e = composer.Add(ContentOf(r), SymbolOf(r), std::max(1, r.Copies))) return e;
  }
  for (const PrintItem& item : r.Items) {
    const PrintRequest one = ItemRequest(r, item);
    if (Error e = composer.Add(ContentOf(one), SymbolOf(one), std::max(1, item.Copies))) return e;
  }
  return composer.Finish();
}

Error ComposePages(const PrintRequest& r, double dpi, std::vector<Drawing>* pages) {
  pages->clear();
  return ComposePages(r, dpi, [pages](const Drawing& page) {
    pages->push_back(page);
    return Error();
  });
}

int PageCount(const PrintRequest& r) {
  const int cells = std::max(1, r.Sheet.LabelsPerPage());
  long long labels = r.Items.empty() ? std::max(1, r.Copies) : 0;
  for (const PrintItem& item : r.Items) labels += std::max(1, item.Copies);
  return static_cast<int>((r.Start + labels + cells - 1) / cells);
}

std::string AchievedLine(const PrintRequest& r, const LabelPlan& plan) {
  const Symbology kind = r.Chosen ? *r.Chosen : KindOfForm(DefaultForm(SymbologyOf(r.Code)));
  // The magnification of the kind's own X of 100 % (ITF-14's is 1,016 mm).
  std::string line =
      std::string(SymbologyName(kind)) + " su etichette di " + Mm(plan.LabelWidthMm) + " × " +
      Mm(plan.LabelHeightMm) + " mm: X = " + DecimalComma(plan.ModuleMm, 3) + " mm (" +
      std::to_string(
          static_cast<int>(std::lround(plan.ModuleMm / ModuleRangeOf(kind).NominalMm * 100))) +
      " %)";
  if (plan.Dpi)
    line += " a " + Mm(*plan.Dpi) + " dpi, " + std::to_string(plan.ModuleDots) +
            (plan.ModuleDots == 1 ? " punto" : " punti");
  if (plan.BarHeightMm) line += ", barre accorciate a " + Mm(*plan.BarHeightMm) + " mm";
  return line;
}

SymbolCheck SymbolCheckOf(const readback::Readiness& readiness) {
  SymbolCheck check;
  check.ReaderAvailable = readiness.ReaderAvailable;
  if (!readiness.ReaderAvailable) {
    check.Line = "Controllo di leggibilit\u00e0 non disponibile in questa versione";
    return check;
  }
  check.Unreadable = !readiness.Readable;
  check.Line = readback::StatusLine(readiness);
  if (readiness.Stress.Run()) check.Line += " · " + readback::StressSummary(readiness.Stress);
  return check;
}

std::optional<Drawing> LabelSymbol(const PrintRequest& r, const LabelPlan& plan) {
  if (!plan.Dpi) return std::nullopt;
  // Whole dots of the resolution, its bars cut to the label when the plan cut them.
  SymbolSettings s;
  s.Chosen = r.Chosen;
  s.Layout = SymbolLayout::Gs1;
  s.Dpi = *plan.Dpi;
  s.ModuleWidth = plan.ModuleDots;
  if (plan.BarHeightMm)
    s.BarHeight =
        static_cast<std::int32_t>(std::floor(*plan.BarHeightMm * *plan.Dpi / 25.4 + 1e-6));
  s.ReductionMm = plan.ReductionMm;
  Result<Drawing> symbol = DrawSymbol(s, r.Code);
  if (!symbol) return std::nullopt;
  return std::move(*symbol);
}

SymbolCheck SymbolReadiness(const PrintRequest& r, const LabelPlan& plan) {
  const std::optional<Drawing> symbol = LabelSymbol(r, plan);
  if (!symbol) return {};
  const gfx::Bitmap picture = RasterizeDrawing(*symbol);
  readback::Readiness readiness =
      readback::CheckPicture(*symbol, picture, ToUtf8(r.Code), 0, r.Chosen);
  readback::RunStressPasses(readiness, picture);
  return SymbolCheckOf(readiness);
}

Error PrintPages(QPrinter& printer, const PrintRequest& r) {
  const double dpi = printer.resolution() > 0 ? printer.resolution() : kDefaultPrintDpi;
  LabelPlan plan;
  if (Error e = PlanRequest(r, dpi, &plan)) return e;
  // The sheet's own size, upright as given: a roll label wider than high is not turned; A4 is
  // named A4 (FuzzyMatch), so a driver takes it as its own paper, not a custom size. The whole
  // page: the origin at the paper's corner, whatever margin the driver cannot print.
  const QPageSize size(QSizeF(r.Sheet.PageWidthMm, r.Sheet.PageHeightMm), QPageSize::Millimeter, {},
                       QPageSize::FuzzyMatch);
  QPageLayout layout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
  layout.setMode(QPageLayout::FullPageMode);
  printer.setPageLayout(layout);
  printer.setFullPage(true);
  // The window's "Copie" are the labels laid out: copies asked in the print dialog too would
  // print every page again.
  printer.setCopyCount(1);
  QPainter painter;
  if (!painter.begin(&printer))
    return Error("la stampante \"" + printer.printerName().toStdString() +
                 "\" non accetta la stampa");
  // The offset in whole dots: the symbols stay on the printer's dots.
  const QPointF origin(std::round(r.OffsetXMm * dpi / 25.4), std::round(r.OffsetYMm * dpi / 25.4));
  // Each page goes to the printer as soon as it is full: any number of copies takes one page's
  // memory.
  int done = 0;
  const Error composed = ComposePages(r, dpi, [&](const Drawing& page) {
    if (done > 0 && !printer.newPage())
      return Error("la stampante non ha preso la pagina " + std::to_string(done + 1));
    PaintDrawing(painter, page, dpi, origin);
    ++done;
    return Error();
  });
  if (composed) {
    painter.end();
    return composed;
  }
  if (!painter.end()) return Error("stampa non riuscita");
  return {};
}

Error ExportPdf(const PrintRequest& r, double dpi, const std::filesystem::path& file) {
  LabelPlan plan;
  if (Error e = PlanRequest(r, dpi, &plan)) return e;
  PagesTarget target;
  target.File = file;
  return WritePages(PagesFormat(), target, [&](PageSink& sink) {
    return ComposePages(r, dpi, [&sink](const Drawing& page) { return sink.Page(page); });
  });
}

}  // namespace codicebarre
