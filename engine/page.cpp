#include "engine/page.h"

#include "engine/picture_size.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/gs1_symbols.h"
#include "engine/symbol.h"
#include "engine/symbology.h"
#include "engine/upc_e.h"
#include "graphics/font.h"
#include "util/decimal.h"
#include "util/unicode.h"

namespace codicebarre {

// Advances of the built-in sans face, in ems, kept per thread as the faces are.
double SansAdvance(char32_t c) {
  thread_local std::map<char32_t, double> advances;
  auto [it, added] = advances.try_emplace(c, 0.0);
  if (added) it->second = gfx::OutlineOf(gfx::Typeface::Sans, c).Advance;
  return it->second;
}

double SansWidthEm(std::u16string_view text) {
  double w = 0;
  for (std::size_t i = 0; i < text.size();) w += SansAdvance(NextCodePoint(text, i));
  return w;
}

std::u16string CutToWidthEm(std::u16string text, double roomEm) {
  if (SansWidthEm(text) <= roomEm) return text;
  const double room = roomEm - SansAdvance(U'…');
  std::size_t end = 0;
  double used = 0;
  for (std::size_t j = 0; j < text.size();) {
    const std::size_t at = j;
    const double a = SansAdvance(NextCodePoint(text, j));
    if (used + a > room) {
      end = at;
      break;
    }
    used += a;
    end = j;
  }
  text.resize(end);
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text + u'…';
}

namespace {

// Liberation Sans' ascender and descender (hhea: 1854 and 434 of 2048 units), in ems: the text
// lines' boxes. A line takes a little more than the two, as type is set.
constexpr double kSansAscent = 1854.0 / 2048.0;
constexpr double kLineHeightEm = 1.15;
// Between the symbol's digits and the first text line.
constexpr double kTextGapEm = 0.25;
// Text sizes are tried from kTextEmMm down in these steps.
constexpr double kTextStepMm = 0.1;

SheetTemplate A4Grid(const char* name, int columns, int rows, double width, double height,
                     double left, double top, double pitchX, double pitchY) {
  SheetTemplate t;
  t.Name = name;
  t.Columns = columns;
  t.Rows = rows;
  t.LabelWidthMm = width;
  t.LabelHeightMm = height;
  t.LeftMm = left;
  t.TopMm = top;
  t.PitchXMm = pitchX;
  t.PitchYMm = pitchY;
  return t;
}

// "70", "38,1": millimetres as Italian text, at most two decimals.
std::string Mm(double v) {
  return ShortDecimal(v, 2);
}

// The lines' block: the last one lastScale times the others' size (a price above its name).
double TextBlockMm(int lines, double em, double lastScale) {
  return lines > 0 ? em * (kTextGapEm + kLineHeightEm * (lines - 1 + lastScale)) : 0.0;
}

// The symbol at a module: whole dots of the resolution, or exact millimetres. barMm: ordinary bars
// of that height (cut to fit a label) rather than the nominal height for the module.
SymbolSettings SymbolSettingsFor(SymbologyChoice chosen, const Gs1Options& gs1, double moduleMm,
                                 int moduleDots, const std::optional<double>& dpi,
                                 std::optional<double> barMm = std::nullopt) {
  SymbolSettings s;
  s.Chosen = chosen;
  s.Layout = SymbolLayout::Gs1;
  s.Gs1 = gs1;
  if (dpi) {
    s.Dpi = *dpi;
    s.ModuleWidth = moduleDots;
    if (barMm) s.BarHeight = static_cast<std::int32_t>(std::floor(*barMm * *dpi / 25.4 + 1e-6));
  } else {
    // Exact millimetres; the dots only size a raster nobody draws.
    s.ModuleMm = moduleMm;
    s.ModuleWidth = 1;
    s.HeightMm = barMm;
  }
  return s;
}

Result<Drawing> DrawLabelSymbol(const Symbol& symbol, const Gs1Options& gs1, double moduleMm,
                                int moduleDots, const std::optional<double>& dpi,
                                std::optional<double> barMm = std::nullopt) {
  return DrawSymbol(SymbolSettingsFor(symbol.Chosen, gs1, moduleMm, moduleDots, dpi, barMm), symbol,
                    dpi ? DrawingTarget::Raster : DrawingTarget::Vector);
}

// The symbol's measures in millimetres at a module.
struct SymbolMeasure {
  double width = 0;   // light margins included
  double height = 0;  // bars and digits
  double bars = 0;    // the ordinary bars
};

// Whether the symbol draws at the module; a picture larger than the program draws is kept in
// *tooLarge (the first one), which refuses the label whatever else would fit.
bool Measure(const Symbol& symbol, const Gs1Options& gs1, double moduleMm, int moduleDots,
             const std::optional<double>& dpi, std::optional<double> barMm, SymbolMeasure* m,
             Error* tooLarge) {
  const Result<Drawing> d = DrawLabelSymbol(symbol, gs1, moduleMm, moduleDots, dpi, barMm);
  if (!d) {
    if (d.error().kind() == ErrorKind::Size && !*tooLarge) *tooLarge = d.error();
    return false;
  }
  if (d->Rects.empty()) return false;
  m->width = d->Width * d->ModuleMm;
  m->height = d->Height * d->ModuleMm;
  // Ordinary bars end above the guards; bars of a height of their own are the rectangles marked
  // as bars (not ITF-14's bearers), from the top.
  const bool ownHeight = RowOf(symbol.Kind).LabelCut == LabelBarCut::Millimetres;
  double bottom = 1e300;
  for (const FilledRect& r : d->Rects)
    if (!ownHeight || r.Bar) bottom = std::min(bottom, r.Area.Bottom);
  double top = 0;
  if (ownHeight) {
    top = 1e300;
    for (const FilledRect& r : d->Rects)
      if (r.Bar) top = std::min(top, r.Area.Top);
    if (bottom > 1e299) return false;
  }
  m->bars = (bottom - top) * d->ModuleMm;
  return true;
}

double DotMm(double dpi) {
  return 25.4 / dpi;
}

// The GS1 Digital Link QR Code of the code's GTIN (the EAN/UPC number it draws, a UPC-E
// expanded), at kLabelQrModuleMm: whole dots of dpi inside the 2D range, or exact millimetres.
Error DrawLabelQr(const Symbol& symbol, const std::string& resolver,
                  const std::optional<double>& dpi, Drawing* out) {
  const Symbology kind = symbol.Kind;
  if (IsGs1(kind))
    return Error(std::string("il QR Code accanto va con un codice EAN/UPC, non con ") +
                 SymbologyName(kind));
  const SymbolParts parts = PartsOf(kind, symbol.Code);
  const std::u16string digits =
      RowOf(kind).ZeroSuppressed ? ExpandUpcE(parts.Digits) : parts.Digits;
  SymbolSettings q;
  q.Chosen = Symbology::Gs1Qr;
  q.Layout = SymbolLayout::Gs1;
  q.Gs1.Resolver = resolver;
  // Beside the EAN/UPC that shows the same GTIN in its digits: no line of its own.
  q.Gs1.MatrixText = false;
  if (dpi) {
    q.Dpi = *dpi;
    q.ModuleWidth =
        ModuleDotsFor(kLabelQrModuleMm, *dpi, kMatrixMinModuleMm, kMatrixMaxModuleMm).value_or(1);
  } else {
    q.ModuleMm = kLabelQrModuleMm;
  }
  if (Error e = DrawGs1Symbol(Symbology::Gs1Qr, q, q.Gs1, ToUtf8(digits), !dpi, out))
    return e.Reworded("QR Code accanto: " + e.message());
  return {};
}

}  // namespace

int SheetTemplate::LabelsPerPage() const {
  int n = Columns * Rows;
  for (const SheetGrid& g : MoreGrids) n += g.Columns * g.Rows;
  return n;
}

Box SheetTemplate::Cell(int index) const {
  SheetGrid grid{Columns, Rows, LeftMm, TopMm, PitchXMm, PitchYMm};
  for (std::size_t next = 0; index >= grid.Columns * grid.Rows && next < MoreGrids.size(); ++next) {
    index -= grid.Columns * grid.Rows;
    grid = MoreGrids[next];
  }
  const int column = index % grid.Columns;
  const int row = index / grid.Columns;
  const double left = grid.LeftMm + column * grid.PitchXMm;
  const double top = grid.TopMm + row * grid.PitchYMm;
  return {left, top, left + LabelWidthMm, top + LabelHeightMm};
}

std::string SheetTitle(const SheetTemplate& t) {
  return std::to_string(t.Columns) + "×" + std::to_string(t.Rows) + " – " + Mm(t.LabelWidthMm) +
         "×" + Mm(t.LabelHeightMm) + " mm";
}

const std::vector<SheetTemplate>& SheetTemplates() {
  static const std::vector<SheetTemplate> templates = {
      A4Grid("3x7-64x38.1", 3, 7, 64.0, 38.1, 7.5, 15.5, 66.0, 38.1),
      A4Grid("3x6-63.6x46.8", 3, 6, 63.6, 46.8, 7.4, 8.1, 65.9, 46.7),
      A4Grid("2x8-99.1x33.9", 2, 8, 99.1, 33.9, 4.0, 13.0, 102.5, 33.9),
      A4Grid("2x7-99.1x38.1", 2, 7, 99.1, 38.1, 3.4, 15.2, 103.0, 38.1),
      A4Grid("2x4-99.1x67.7", 2, 4, 99.1, 67.7, 4.7, 13.0, 101.6, 67.7),
      A4Grid("3x8-70x37", 3, 8, 70.0, 37.0, 0, 0, 70.0, 37.0),
      A4Grid("3x8-70.1x36", 3, 8, 70.1, 36.0, 0, 4.4, 70.1, 36.0),
      A4Grid("3x11-70x25.4", 3, 11, 70.0, 25.4, 0, 8.8, 70.0, 25.4),
      A4Grid("4x10-48.5x25.4", 4, 10, 48.5, 25.4, 8.0, 21.5, 48.5, 25.4),
      A4Grid("4x12-45.7x21.2", 4, 12, 45.7, 21.2, 10.0, 22.0, 48.7, 21.2),
      A4Grid("5x13-38x21.2", 5, 13, 38.0, 21.2, 9.5, 10.5, 38.0, 21.2),
      A4Grid("2x5-90x50.8", 2, 5, 90.0, 50.8, 15.0, 22.0, 90.0, 50.8),
  };
  return templates;
}

const SheetTemplate* FindSheet(std::string_view name) {
  const std::string wanted = AsciiLower(name);
  for (const SheetTemplate& t : SheetTemplates())
    if (AsciiLower(t.Name) == wanted) return &t;
  return nullptr;
}

SheetTemplate RollTemplate(double widthMm, double heightMm) {
  SheetTemplate t;
  t.PageWidthMm = t.LabelWidthMm = t.PitchXMm = widthMm;
  t.PageHeightMm = t.LabelHeightMm = t.PitchYMm = heightMm;
  return t;
}

Error CheckSheet(const SheetTemplate& t) {
  const bool finite = std::isfinite(t.PageWidthMm) && std::isfinite(t.PageHeightMm) &&
                      std::isfinite(t.LabelWidthMm) && std::isfinite(t.LabelHeightMm) &&
                      std::isfinite(t.LeftMm) && std::isfinite(t.TopMm) &&
                      std::isfinite(t.PitchXMm) && std::isfinite(t.PitchYMm);
  if (!finite || !(t.PageWidthMm > 0) || !(t.PageHeightMm > 0))
    return Error("pagina di " + Mm(t.PageWidthMm) + " × " + Mm(t.PageHeightMm) + " mm non valida");
  if (!(t.LabelWidthMm > 0) || !(t.LabelHeightMm > 0))
    return Error("etichetta di " + Mm(t.LabelWidthMm) + " × " + Mm(t.LabelHeightMm) +
                 " mm non valida");
  if (t.Columns < 1 || t.Rows < 1 || t.Columns > 100 || t.Rows > 100)
    return Error("griglia di " + std::to_string(t.Columns) + " × " + std::to_string(t.Rows) +
                 " etichette non valida (da 1 a 100 per lato)");
  if (t.LeftMm < 0 || t.TopMm < 0)
    return Error("margini di " + Mm(t.LeftMm) + ", " + Mm(t.TopMm) + " mm negativi");
  if ((t.Columns > 1 && t.PitchXMm < t.LabelWidthMm - kSheetToleranceMm) ||
      (t.Rows > 1 && t.PitchYMm < t.LabelHeightMm - kSheetToleranceMm))
    return Error("le etichette si sovrappongono: passo di " + Mm(t.PitchXMm) + " × " +
                 Mm(t.PitchYMm) + " mm per etichette di " + Mm(t.LabelWidthMm) + " × " +
                 Mm(t.LabelHeightMm) + " mm");
  const double right = t.LeftMm + (t.Columns - 1) * t.PitchXMm + t.LabelWidthMm;
  const double bottom = t.TopMm + (t.Rows - 1) * t.PitchYMm + t.LabelHeightMm;
  if (right > t.PageWidthMm + kSheetToleranceMm || bottom > t.PageHeightMm + kSheetToleranceMm)
    return Error("la griglia non sta nella pagina: " + std::to_string(t.Columns) + " × " +
                 std::to_string(t.Rows) + " etichette di " + Mm(t.LabelWidthMm) + " × " +
                 Mm(t.LabelHeightMm) + " mm arrivano a " + Mm(right) + " × " + Mm(bottom) +
                 " mm su una pagina di " + Mm(t.PageWidthMm) + " × " + Mm(t.PageHeightMm) + " mm");
  return {};
}

namespace {
Error PlanLabelOnce(double labelWidthMm, double labelHeightMm, const LabelSettings& s,
                    const Symbol& symbol, LabelPlan* plan);
}  // namespace

Error PlanLabel(double labelWidthMm, double labelHeightMm, const LabelSettings& s,
                const std::u16string& code, LabelPlan* plan, SymbologyChoice chosen) {
  return PlanLabel(labelWidthMm, labelHeightMm, s, DrawnSymbol(chosen, code), plan);
}

Error PlanLabel(double labelWidthMm, double labelHeightMm, const LabelSettings& s,
                const Symbol& symbol, LabelPlan* plan) {
  Error e = PlanLabelOnce(labelWidthMm, labelHeightMm, s, symbol, plan);
  // A symbol whose picture at the resolution is larger than the program draws is refused as a
  // label too small is, with the size, at any size of the text.
  if (e && e.kind() != ErrorKind::Size && s.LastLineScale > 1) {
    // A larger last line only where the label has room for it: else all lines at one size.
    LabelSettings even = s;
    even.LastLineScale = 1;
    if (!PlanLabelOnce(labelWidthMm, labelHeightMm, even, symbol, plan)) return {};
  }
  return e;
}

namespace {
Error PlanLabelOnce(double labelWidthMm, double labelHeightMm, const LabelSettings& s,
                    const Symbol& symbol, LabelPlan* plan) {
  const Symbology kind = symbol.Kind;
  const int lines = std::clamp(s.TextLines, 0, 2);
  const double lastScale = std::clamp(s.LastLineScale, 1.0, 2.0);
  const double innerW = labelWidthMm - 2 * kLabelEdgeMm;
  const double innerH = labelHeightMm - 2 * kLabelEdgeMm;
  constexpr double kEps = 1e-9;

  // The QR Code beside, when asked: its side does not depend on the symbol's module, and the
  // symbol gets the width it leaves. With a resolution the gap is whole dots, so the QR Code
  // stands on the device's dots wherever the symbol does.
  double qrSide = 0, qrModuleMm = 0, gapMm = 0;
  int qrDots = 0;
  if (s.DigitalLinkQr) {
    Drawing qr;
    if (Error e = DrawLabelQr(symbol, s.Resolver, s.Dpi, &qr)) return e;
    qrModuleMm = qr.ModuleMm;
    qrDots = s.Dpi ? qr.DotsPerUnit : 0;
    qrSide = qr.Width * qr.ModuleMm;
    gapMm = s.Dpi ? std::ceil(kLabelQrGapMm / DotMm(*s.Dpi) - kEps) * DotMm(*s.Dpi) : kLabelQrGapMm;
    if (qrSide > innerH + kEps)
      return Error("etichetta di " + Mm(labelWidthMm) + " × " + Mm(labelHeightMm) +
                   " mm troppo bassa per il QR Code GS1 Digital Link accanto al codice: ne "
                   "servono almeno " +
                   Mm(std::ceil((qrSide + 2 * kLabelEdgeMm) * 10 - 1e-6) / 10) + " mm di altezza");
  }
  const double besideMm = s.DigitalLinkQr ? qrSide + gapMm : 0;
  const double symbolW = innerW - besideMm;

  // The kind's own rules: its X range and how far a label may shorten its bars.
  const KindRow& row = RowOf(kind);
  const double leastX = row.Range.LeastMm, mostX = row.Range.MostMm;
  const LabelBarCut cutRule = row.LabelCut;
  const bool ownBars = cutRule == LabelBarCut::Millimetres;

  // At a module of 1 mm everything scales: the bars' nominal height per module, and the least
  // bar height the range allows (that of 80 %), below which bars are never cut. The GS1 kinds are
  // measured at their least X (a GS1-128 of 1 mm modules may pass its 165 mm) and scaled; bars of
  // a height of their own do not scale, and are never cut below theirs.
  // The first picture too large for the program refuses the label.
  Error tooLarge;
  SymbolMeasure unit;
  if (!row.IsGs1()) {
    if (!Measure(symbol, s.Gs1, 1.0, 1, std::nullopt, std::nullopt, &unit, &tooLarge))
      return tooLarge ? tooLarge : Error("simbolo non disegnabile");
  } else {
    if (!Measure(symbol, s.Gs1, leastX, 1, std::nullopt, std::nullopt, &unit, &tooLarge))
      return tooLarge ? tooLarge : Error("simbolo non disegnabile");
    unit.width /= leastX;
    unit.height /= leastX;
    if (!ownBars) unit.bars /= leastX;
  }
  const double leastBarsMm = ownBars ? std::min(row.LeastLabelBarsMm, unit.bars)
                                     : unit.bars * (row.IsGs1() ? leastX : kMinModuleMm);

  // The candidate modules, largest first: whole dots inside the range with a resolution, the asked
  // one, or (exact millimetres, none asked) found from the proportions below.
  std::vector<int> dots;
  if (s.Dpi) {
    if (s.ModuleMm) {
      // The options' rule; a module below one dot still takes one on a label.
      dots.push_back(ModuleDotsFor(*s.ModuleMm, *s.Dpi, leastX, mostX).value_or(1));
    } else {
      const int most = static_cast<int>(std::floor(mostX / DotMm(*s.Dpi) + kEps));
      const int least = std::max(1, static_cast<int>(std::ceil(leastX / DotMm(*s.Dpi) - kEps)));
      for (int n = most; n >= least; --n) dots.push_back(n);
      if (dots.empty()) dots.push_back(std::max(1, most));  // coarser than the whole range
    }
  }

  struct Fit {
    double moduleMm = 0;
    int moduleDots = 0;
    std::optional<double> barMm;
    SymbolMeasure size;
  };
  // Whether the symbol at the module fits with the text; with cut, its bars may be cut down to
  // leastBarsMm.
  auto fits = [&](double moduleMm, int moduleDots, double em, bool cut, Fit* fit) {
    SymbolMeasure m;
    if (!Measure(symbol, s.Gs1, moduleMm, moduleDots, s.Dpi, std::nullopt, &m, &tooLarge))
      return false;
    if (m.width > symbolW + kEps) return false;
    const double room = innerH - TextBlockMm(lines, em, lastScale);
    *fit = {moduleMm, moduleDots, std::nullopt, m};
    if (m.height <= room + kEps) return true;
    if (!cut || cutRule == LabelBarCut::None) return false;
    const double bars = m.bars - (m.height - room);
    if (bars < leastBarsMm - kEps) return false;
    if (!Measure(symbol, s.Gs1, moduleMm, moduleDots, s.Dpi, bars, &m, &tooLarge) ||
        m.height > room + kEps || m.bars < leastBarsMm - 1e-6)
      return false;
    *fit = {moduleMm, moduleDots, bars, m};
    return true;
  };

  // Full bars first, at the largest text and then smaller; only when no module in the range lets
  // the symbol stand at its full height (a resolution's whole dots jump past the label) are the
  // bars cut, at the smallest module, never below the height of 80 %. Bars of a height of their
  // own (ITF-14, GS1-128) are cut at the largest module the width allows: their height does not
  // follow the module.
  for (const bool cut : {false, true}) {
    if (cut && cutRule == LabelBarCut::None) break;
    for (double em = kTextEmMm; em >= kMinTextEmMm - kEps; em -= kTextStepMm) {
      if (lines == 0 && em < kTextEmMm) break;
      Fit fit;
      bool found = false;
      if (s.Dpi) {
        if (cut && !ownBars) {
          for (auto n = dots.rbegin(); n != dots.rend() && !found && !tooLarge; ++n)
            found = fits(*n * DotMm(*s.Dpi), *n, em, true, &fit);
        } else {
          for (const int n : dots)
            if ((found = fits(n * DotMm(*s.Dpi), n, em, cut, &fit)) || tooLarge) break;
        }
      } else if (s.ModuleMm) {
        found = fits(*s.ModuleMm, 0, em, cut, &fit);
      } else if (ownBars) {
        // The width gives the module; the bars take the height that is left.
        const double x = std::min(mostX, symbolW / unit.width);
        found = x >= leastX - kEps && fits(x, 0, em, cut, &fit);
        if (!found && cut && x > leastX) found = fits(leastX, 0, em, true, &fit);
      } else if (!cut) {
        // The symbol's size is proportional to its module: one measure gives the largest.
        const double x = std::min({mostX, symbolW / unit.width,
                                   (innerH - TextBlockMm(lines, em, lastScale)) / unit.height});
        found = x >= leastX - kEps && fits(x, 0, em, false, &fit);
      } else {
        found = fits(leastX, 0, em, true, &fit);
      }
      if (tooLarge) return tooLarge;
      if (!found) continue;
      LabelPlan p;
      p.LabelWidthMm = labelWidthMm;
      p.LabelHeightMm = labelHeightMm;
      p.ModuleMm = fit.moduleMm;
      p.ModuleDots = fit.moduleDots;
      p.BarHeightMm = fit.barMm;
      p.Dpi = s.Dpi;
      p.ReductionMm = s.ReductionMm;
      p.SymbolWidthMm = fit.size.width;
      p.SymbolHeightMm = fit.size.height;
      p.TextLines = lines;
      p.LastLineScale = lastScale;
      p.TextEmMm = lines > 0 ? em : 0;
      p.Gs1 = s.Gs1;
      const double block = fit.size.height + TextBlockMm(lines, em, lastScale);
      p.SymbolLeftMm = (labelWidthMm - fit.size.width - besideMm) / 2;
      p.SymbolTopMm = (labelHeightMm - block) / 2;
      p.TextTopMm = p.SymbolTopMm + fit.size.height + (lines > 0 ? em * kTextGapEm : 0);
      if (s.DigitalLinkQr) {
        // Beside the symbol and its text, centred on them, kept inside the label; its offset from
        // the symbol in whole dots with a resolution.
        p.Qr = true;
        p.QrSideMm = qrSide;
        p.QrModuleMm = qrModuleMm;
        p.QrModuleDots = qrDots;
        p.Resolver = s.Resolver;
        p.QrLeftMm = p.SymbolLeftMm + fit.size.width + gapMm;
        double down = std::clamp((block - qrSide) / 2, kLabelEdgeMm - p.SymbolTopMm,
                                 labelHeightMm - kLabelEdgeMm - qrSide - p.SymbolTopMm);
        if (s.Dpi) down = std::round(down / DotMm(*s.Dpi)) * DotMm(*s.Dpi);
        p.QrTopMm = p.SymbolTopMm + down;
      }
      *plan = p;
      return {};
    }
  }

  // Refused: the size the smallest module (or the one asked) needs, bars cut to the least, with
  // the least text.
  const int refusedDots = s.Dpi ? (s.ModuleMm ? dots.front() : dots.back()) : 0;
  const double moduleMm = s.Dpi ? refusedDots * DotMm(*s.Dpi) : s.ModuleMm.value_or(leastX);
  SymbolMeasure m;
  if (!Measure(symbol, s.Gs1, moduleMm, refusedDots, s.Dpi, std::nullopt, &m, &tooLarge))
    return tooLarge ? tooLarge : Error("simbolo non disegnabile");
  if (cutRule != LabelBarCut::None && m.bars > leastBarsMm &&
      !Measure(symbol, s.Gs1, moduleMm, refusedDots, s.Dpi, leastBarsMm, &m, &tooLarge))
    return tooLarge ? tooLarge : Error("simbolo non disegnabile");
  const double needW = std::max(m.width + besideMm + 2 * kLabelEdgeMm, labelWidthMm);
  const double needH = std::max(
      m.height + TextBlockMm(lines, kMinTextEmMm, lastScale) + 2 * kLabelEdgeMm, labelHeightMm);
  const double percent = moduleMm / row.Range.NominalMm * 100;
  const std::string xText =
      DecimalComma(percent, 0) + " % (X " + DecimalComma(moduleMm, 3) + " mm)";
  std::string what =
      std::string("un ") + SymbologyName(kind) + " " +
      // "all'80 %", "all'88 %": ottanta begins with a vowel; so do 8, 11, 18.
      (std::string_view(xText).starts_with("8") || std::string_view(xText).starts_with("11 ") ||
               std::string_view(xText).starts_with("18 ")
           ? "all'"
           : "al ") +
      xText;
  if (lines > 0)
    what += lines == 1 ? " e una riga di testo" : " e " + std::to_string(lines) + " righe di testo";
  return Error("etichetta di " + Mm(labelWidthMm) + " × " + Mm(labelHeightMm) +
               " mm troppo piccola per " + what + ": ne servono almeno " +
               Mm(std::ceil(needW * 10 - 1e-6) / 10) + " × " +
               Mm(std::ceil(needH * 10 - 1e-6) / 10) + " mm");
}
}  // namespace

Drawing NewPage(double widthMm, double heightMm) {
  Drawing page;
  page.Unit = DrawingUnit::Millimetre;
  page.Width = widthMm;
  page.Height = heightMm;
  page.ModuleMm = 1;
  return page;
}

void PlaceDrawing(Drawing& page, const Drawing& d, double leftMm, double topMm) {
  const double scale = d.Unit == DrawingUnit::Pixel    ? 25.4 / d.Dpi
                       : d.Unit == DrawingUnit::Module ? d.ModuleMm
                                                       : 1.0;
  auto box = [&](const Box& b) {
    return Box{leftMm + b.Left * scale, topMm + b.Top * scale, leftMm + b.Right * scale,
               topMm + b.Bottom * scale};
  };
  for (const FilledRect& r : d.Rects) page.Rects.push_back({box(r.Area), r.Bar});
  for (const GlyphRun& g : d.Glyphs) {
    GlyphRun run = g;
    run.Size = g.Size * scale;
    run.X = leftMm + g.X * scale;
    run.Baseline = topMm + g.Baseline * scale;
    if (g.Clip) run.Clip = box(*g.Clip);
    page.Glyphs.push_back(std::move(run));
  }
}

Drawing DrawLabel(const LabelPlan& plan, const LabelContent& content) {
  return DrawLabel(plan, content, DrawnSymbol(content.Chosen, content.Code));
}

Drawing DrawLabel(const LabelPlan& plan, const LabelContent& content, const Symbol& drawn) {
  Drawing label = NewPage(plan.LabelWidthMm, plan.LabelHeightMm);
  label.BarReduction = plan.ReductionMm;
  if (plan.Dpi) label.Dpi = *plan.Dpi;
  const Result<Drawing> symbol =
      DrawLabelSymbol(drawn, plan.Gs1, plan.ModuleMm, plan.ModuleDots, plan.Dpi, plan.BarHeightMm);
  if (symbol) {
    PlaceDrawing(label, *symbol, plan.SymbolLeftMm, plan.SymbolTopMm);
    label.OwnLayout = symbol->OwnLayout;
  }
  Drawing qr;
  if (plan.Qr && !DrawLabelQr(drawn, plan.Resolver, plan.Dpi, &qr))
    PlaceDrawing(label, qr, plan.QrLeftMm, plan.QrTopMm);

  // Beside a QR Code the text lines keep to the symbol's column.
  const double column = plan.Qr ? plan.SymbolWidthMm : plan.LabelWidthMm;
  const double columnLeft = plan.Qr ? plan.SymbolLeftMm : 0;
  const double available = column - 2 * kLabelEdgeMm;
  for (int i = 0; i < plan.TextLines; ++i) {
    std::u16string text = content.Lines[i];
    for (char16_t& c : text)
      if (c < 0x20 || c == 0x7F) c = u' ';
    while (!text.empty() && text.back() == u' ') text.pop_back();
    while (!text.empty() && text.front() == u' ') text.erase(text.begin());
    if (text.empty()) continue;
    const double lineEm = plan.TextEmMm * (i == plan.TextLines - 1 ? plan.LastLineScale : 1.0);
    double em = lineEm;
    double width = SansWidthEm(text);
    if (width * em > available) {
      em = std::max(kMinTextEmMm, available / width);
      if (width * em > available) {
        text = CutToWidthEm(std::move(text), available / em);
        width = SansWidthEm(text);
      }
    }
    GlyphRun run;
    run.Face = gfx::Typeface::Sans;
    run.Size = em;
    run.X = columnLeft + (column - width * em) / 2;
    run.Baseline = plan.TextTopMm + plan.TextEmMm * kLineHeightEm * i + lineEm * kSansAscent;
    run.Text = std::move(text);
    run.AsText = true;
    label.Glyphs.push_back(std::move(run));
  }
  return label;
}

PageComposer::PageComposer(SheetTemplate sheet, LabelSettings settings, int start, PageReady ready)
    : sheet_(std::move(sheet)), settings_(std::move(settings)), ready_(std::move(ready)) {
  page_ = NewPage(sheet_.PageWidthMm, sheet_.PageHeightMm);
  page_.BarReduction = settings_.ReductionMm;
  if (settings_.Dpi) page_.Dpi = *settings_.Dpi;
  cell_ = std::clamp(start, 0, std::max(0, sheet_.LabelsPerPage() - 1));
}

Error PageComposer::Plan(const std::u16string& code, const LabelPlan** plan,
                         SymbologyChoice chosen) {
  return Plan(DrawnSymbol(chosen, code), plan);
}

Error PageComposer::Plan(const Symbol& symbol, const LabelPlan** plan) {
  const SymbologyChoice chosen = symbol.Chosen;
  const std::u16string& code = symbol.Code;
  // Symbols of one size share a plan: the same form, add-on length and line above (OCR-B's
  // characters are all as wide) draw alike. A GS1 symbol's size follows its data: those of one
  // kind and one size in modules share one.
  const SymbolSettings settings = SymbolSettingsFor(chosen, settings_.Gs1, 1.0, 1, std::nullopt);
  std::array<std::size_t, 4> key{};
  if (RowOf(symbol.Kind).IsGs1()) {
    const std::size_t kind = 1 + static_cast<std::size_t>(symbol.Kind);
    key[0] = kind;
    SymbolSettings at = settings;
    at.ModuleMm = RowOf(symbol.Kind).Range.LeastMm;
    if (const Result<Drawing> d = DrawSymbol(at, symbol, DrawingTarget::Vector))
      key = {kind, static_cast<std::size_t>(std::lround(d->Width * 64)),
             static_cast<std::size_t>(std::lround(d->Height * 64)), 0};
  } else {
    const SymbolParts parts = PartsOf(symbol.Kind, code, DrawsUpcA(settings, symbol));
    key = {0, static_cast<std::size_t>(parts.Form), parts.AddOn.size(), parts.Title.size()};
  }
  for (const auto& [k, p] : plans_) {
    if (k == key) {
      *plan = &p;
      return {};
    }
  }
  LabelPlan p;
  if (Error e = PlanLabel(sheet_.LabelWidthMm, sheet_.LabelHeightMm, settings_, symbol, &p))
    return e;
  plans_.emplace_back(key, p);
  *plan = &plans_.back().second;
  return {};
}

Error PageComposer::Advance() {
  pageUsed_ = true;
  if (++cell_ < sheet_.LabelsPerPage()) return {};
  Error e = ready_(page_);
  ++pages_;
  page_.Rects.clear();
  page_.Glyphs.clear();
  cell_ = 0;
  pageUsed_ = false;
  return e;
}

Error PageComposer::Add(const LabelContent& content, int copies) {
  return Add(content, DrawnSymbol(content.Chosen, content.Code), copies);
}

Error PageComposer::Add(const LabelContent& content, const Symbol& symbol, int copies) {
  const LabelPlan* plan = nullptr;
  if (Error e = Plan(symbol, &plan)) return e;
  const Drawing label = DrawLabel(*plan, content, symbol);
  for (int i = 0; i < copies; ++i) {
    const Box cell = sheet_.Cell(cell_);
    double left = cell.Left;
    double top = cell.Top;
    if (plan->Dpi) {
      // The symbol on the device's dots, so that every bar keeps its whole number of them.
      const double dot = 25.4 / *plan->Dpi;
      left = std::round((left + plan->SymbolLeftMm) / dot) * dot - plan->SymbolLeftMm;
      top = std::round((top + plan->SymbolTopMm) / dot) * dot - plan->SymbolTopMm;
    }
    PlaceDrawing(page_, label, left, top);
    ++labels_;
    if (Error e = Advance()) return e;
  }
  return {};
}

Error PageComposer::AddDrawn(const Drawing& label) {
  const Box cell = sheet_.Cell(cell_);
  double left = cell.Left, top = cell.Top;
  if (settings_.Dpi) {
    const double dot = 25.4 / *settings_.Dpi;
    left = std::round(left / dot) * dot;
    top = std::round(top / dot) * dot;
  }
  PlaceDrawing(page_, label, left, top);
  ++labels_;
  return Advance();
}

Error PageComposer::Skip(int copies, Skipped* where) {
  where->page = pages_ + 1;
  where->cell = cell_ + 1;
  for (int i = 0; i < copies; ++i)
    if (Error e = Advance()) return e;
  return {};
}

Error PageComposer::Finish() {
  if (!pageUsed_) return {};
  Error e = ready_(page_);
  ++pages_;
  page_.Rects.clear();
  page_.Glyphs.clear();
  cell_ = 0;
  pageUsed_ = false;
  return e;
}

}  // namespace codicebarre
