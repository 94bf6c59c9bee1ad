#include "readback/readiness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/settings.h"
#include "engine/symbology.h"
#include "graphics/font.h"
#include "util/decimal.h"
#include "util/saturate.h"
#include "util/unicode.h"

namespace codicebarre::readback {
namespace {

// GS1 General Specifications, EAN/UPC symbol dimensions at the nominal X of 0.330 mm.
constexpr double kNominalXMm = kNominalModuleMm;

// Rows of the picture each stress pass keeps around the row that read: enough for the reader to
// find the symbol on two rows that agree, few enough to cost next to nothing in a batch.
constexpr int kStressBand = 16;

// The ink of one character, in ems from the pen on the baseline.
struct Ink {
  double left = 0, right = 0, top = 0, bottom = 0;
  bool any = false;
  double advance = 0;
};

Ink InkOfUncached(gfx::Typeface face, char32_t c) {
  const gfx::GlyphOutline outline = gfx::OutlineOf(face, c);
  Ink ink{1e9, -1e9, 1e9, -1e9, false, outline.Advance};
  for (const gfx::PathStep& step : outline.Path) {
    const int n = step.kind == gfx::PathStep::CubicTo  ? 3
                  : step.kind == gfx::PathStep::QuadTo ? 2
                                                       : 1;
    for (int i = 0; i < n; ++i) {
      ink.left = std::min(ink.left, step.x[i]);
      ink.right = std::max(ink.right, step.x[i]);
      ink.top = std::min(ink.top, step.y[i]);
      ink.bottom = std::max(ink.bottom, step.y[i]);
      ink.any = true;
    }
  }
  return ink.any ? ink : Ink{0, 0, 0, 0, false, outline.Advance};
}

// Printable ASCII of both faces, worked out once: every symbol of a batch asks for them.
Ink InkOf(gfx::Typeface face, char16_t c) {
  using Table = std::array<Ink, 95>;
  auto build = [](gfx::Typeface f) {
    Table t;
    for (int i = 0; i < 95; ++i) t[i] = InkOfUncached(f, static_cast<char32_t>(32 + i));
    return t;
  };
  if (c < 32 || c > 126) return InkOfUncached(face, c);
  if (face == gfx::Typeface::OcrB) {
    static const Table ocrb = build(gfx::Typeface::OcrB);
    return ocrb[c - 32];
  }
  static const Table sans = build(gfx::Typeface::Sans);
  return sans[c - 32];
}

// Where a glyph run puts ink, in units; nothing for a run without ink.
std::optional<Box> InkBox(const GlyphRun& run) {
  Box box{1e300, 1e300, -1e300, -1e300};
  double pen = run.X;
  bool any = false;
  for (char16_t c : run.Text) {
    const Ink ink = InkOf(run.Face, c);
    if (ink.any) {
      box.Left = std::min(box.Left, pen + ink.left * run.Size);
      box.Right = std::max(box.Right, pen + ink.right * run.Size);
      box.Top = std::min(box.Top, run.Baseline + ink.top * run.Size);
      box.Bottom = std::max(box.Bottom, run.Baseline + ink.bottom * run.Size);
      any = true;
    }
    pen += ink.advance * run.Size;
  }
  if (!any) return std::nullopt;
  if (run.Clip) {
    box.Left = std::max(box.Left, run.Clip->Left);
    box.Right = std::min(box.Right, run.Clip->Right);
    box.Top = std::max(box.Top, run.Clip->Top);
    box.Bottom = std::min(box.Bottom, run.Clip->Bottom);
    if (box.Left >= box.Right || box.Top >= box.Bottom) return std::nullopt;
  }
  return box;
}

double MillimetresPerUnit(const Drawing& d) {
  return d.Unit == DrawingUnit::Module ? d.ModuleMm : 25.4 / d.Dpi;
}

Measures Measure(const Drawing& d, Symbology kind) {
  const SymbolGeometry& g = GeometryOf(kind);
  Measures m;
  m.Ean13Layout = g.LeadingOutside;
  m.MinLeftMarginX = g.Gs1LeftMargin;
  m.MinRightMarginX = g.Gs1RightMargin;
  double left = 1e300, right = -1e300;
  for (const FilledRect& r : d.Rects)
    if (r.Bar) {
      left = std::min(left, r.Area.Left);
      right = std::max(right, r.Area.Right);
    }
  if (!(right > left)) return m;
  // The guards begin and end the symbol with a bar, so its bars span exactly its modules.
  const double module = (right - left) / g.SymbolModules;
  const double mmPerUnit = MillimetresPerUnit(d);
  m.XMm = module * mmPerUnit;
  m.XPercent = m.XMm / kNominalXMm * 100;
  m.XInRange = m.XPercent >= kMinXPercent - 1e-9 && m.XPercent <= kMaxXPercent + 1e-9;
  m.Dpi = d.Dpi;
  m.DotsPerModule = module * d.DotsPerUnit;
  m.LeftMarginX = left / module;
  m.RightMarginX = (d.Width - right) / module;
  m.MarginsOk =
      m.LeftMarginX >= m.MinLeftMarginX - 1e-9 && m.RightMarginX >= m.MinRightMarginX - 1e-9;

  // A bar counts from its top, inside the picture, down to its bottom or to the first digit drawn
  // across it, whichever comes first: a reader needs rows of bars alone.
  std::vector<Box> digits;
  for (const GlyphRun& run : d.Glyphs)
    if (const std::optional<Box> ink = InkBox(run)) digits.push_back(*ink);
  double shortest = 1e300;
  for (const FilledRect& r : d.Rects) {
    if (!r.Bar) continue;
    const double top = std::max(r.Area.Top, 0.0);
    double bottom = std::min(r.Area.Bottom, d.Height);
    for (const Box& ink : digits)
      if (ink.Left < r.Area.Right && ink.Right > r.Area.Left && ink.Bottom > top)
        bottom = std::min(bottom, ink.Top);
    shortest = std::min(shortest, std::max(0.0, bottom - top));
  }
  m.BarHeightMm = shortest * mmPerUnit;
  m.NominalHeightMm = g.Gs1BarHeightMm * m.XMm / kNominalXMm;
  m.CutPercent =
      m.NominalHeightMm > 0 ? std::max(0.0, (1 - m.BarHeightMm / m.NominalHeightMm) * 100) : 0;
  // Rounded to whole dots as the raster rounds it.
  m.ReductionDots =
      std::max(0, RoundToInt32(static_cast<long double>(d.BarReduction) * d.DotsPerUnit));
  m.ReductionMm = m.ReductionDots * mmPerUnit / d.DotsPerUnit;
  return m;
}

// The number intended, as 13 digits for EAN-13 and UPC-A (a UPC-A is an EAN-13 with a leading
// 0) and 8 for EAN-8.
std::string Normalised(const std::string& number, Symbology kind) {
  if (kind == Symbology::Ean8) return number;
  return number.size() == 12 ? "0" + number : number;
}

bool SameSymbol(const SymbolRead& read, const std::string& code, Symbology intended) {
  const bool eight = intended == Symbology::Ean8;
  if ((read.Kind == Symbology::Ean8) != eight) return false;
  return Normalised(read.Number, read.Kind) == Normalised(code, intended);
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Why(const Readiness& r) {
  const Measures& m = r.Geometry;
  if (!r.ReaderAvailable) return "controllo non disponibile in questa versione";
  if (r.Check.status == CheckDigitVerdict::Status::NotEan)
    return "non è un numero EAN-13, UPC-A o EAN-8";
  if (r.Check.status == CheckDigitVerdict::Status::WrongDigit)
    return "cifra di controllo errata (dovrebbe essere " + std::to_string(r.Check.expected) + ")";
  if (r.Read) return "si legge un altro numero (" + r.Read->Number + ")";
  if (m.CutPercent >= 50) return "barre troppo basse";
  if (m.ReductionDots > 0 && 2 * m.ReductionDots >= m.DotsPerModule)
    return "riduzione delle barre troppo forte";
  if (!m.MarginsOk && (m.LeftMarginX < 3 || m.RightMarginX < 3))
    return "margini chiari troppo stretti";
  if (m.DotsPerModule < 2) return "moduli troppo stretti";
  return "il lettore non trova il simbolo";
}

const char* PassWord(PassState s) {
  return s == PassState::Read ? "letto" : s == PassState::NotRead ? "non letto" : "non provato";
}

// The symbol read in a stressed copy of the rows around the row that read, in the band.
bool ReadsInBand(const std::vector<std::uint8_t>& band, int width, int rows) {
  const GreyView view{band.data(), width, rows, width, 1};
  return ReadEanUpc(view).has_value();
}

}  // namespace

std::string Decimal(double value, int decimals) {
  return DecimalComma(value, decimals);
}

Drawing AtPrinterResolution(const Drawing& d, double dpi) {
  const double scale = MillimetresPerUnit(d) * dpi / 25.4;
  Drawing out;
  out.Unit = DrawingUnit::Pixel;
  out.Dpi = dpi;
  out.DotsPerUnit = 1;
  out.Width = d.Width * scale;
  out.Height = d.Height * scale;
  out.BarReduction = d.BarReduction * scale;
  out.Rects.reserve(d.Rects.size());
  auto scaled = [scale](const Box& b) {
    return Box{b.Left * scale, b.Top * scale, b.Right * scale, b.Bottom * scale};
  };
  for (const FilledRect& r : d.Rects) out.Rects.push_back({scaled(r.Area), r.Bar});
  for (GlyphRun run : d.Glyphs) {
    run.Size *= scale;
    run.X *= scale;
    run.Baseline *= scale;
    if (run.Clip) run.Clip = scaled(*run.Clip);
    out.Glyphs.push_back(std::move(run));
  }
  return out;
}

GreyView GreyOf(const gfx::Bitmap& picture) {
  if (picture.Empty()) return {};
  return {picture.Row(0) + 1, picture.Width(), picture.Height(), picture.Width() * 3, 3};
}

Readiness CheckPicture(const Drawing& drawing, const gfx::Bitmap& picture, std::string_view code) {
  Readiness r;
  r.Code = std::string(code);
  const std::u16string text = FromUtf8(code);
  r.Check = CheckCode(text);
  // The kind the text is drawn as.
  const Symbology drawn = SymbologyOf(text);
  r.Kind = r.Check.status != CheckDigitVerdict::Status::NotEan ? r.Check.kind
           : drawn == Symbology::Ean8                          ? Symbology::Ean8
                                                               : Symbology::Ean13;
  r.Geometry = Measure(drawing, drawn);
  r.ReaderAvailable = ReaderAvailable();
  if (r.ReaderAvailable) r.Read = ReadEanUpc(GreyOf(picture));
  r.Readable = r.Read && r.Check.status != CheckDigitVerdict::Status::NotEan &&
               SameSymbol(*r.Read, r.Code, r.Kind);
  if (!r.Readable) r.Reason = Why(r);
  return r;
}

void RunStressPasses(Readiness& r, const gfx::Bitmap& picture) {
  if (!r.Readable || !r.Read || picture.Empty()) return;
  const int width = picture.Width();
  const int top =
      std::clamp(r.Read->Row - kStressBand / 2, 0, std::max(0, picture.Height() - kStressBand));
  const int rows = std::min(kStressBand, picture.Height() - top);
  std::vector<std::uint8_t> wider(static_cast<std::size_t>(width) * rows);
  std::vector<std::uint8_t> narrower(wider.size());
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* in = picture.Row(top + y) + 1;  // green
    std::uint8_t* w = wider.data() + static_cast<std::size_t>(y) * width;
    std::uint8_t* n = narrower.data() + static_cast<std::size_t>(y) * width;
    // Ink spreads one dot to the right of every dark run, or loses its leftmost dot.
    std::uint8_t before = 255;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t here = in[3 * x];
      w[x] = std::min(here, before);
      n[x] = std::max(here, before);
      before = here;
    }
  }
  const auto state = [](bool read) { return read ? PassState::Read : PassState::NotRead; };
  r.Stress.Wider = state(ReadsInBand(wider, width, rows));
  r.Stress.Narrower = state(ReadsInBand(narrower, width, rows));
  GreyView half = GreyOf(picture);
  half.Width /= 2;
  half.Height /= 2;
  half.DotStride *= 2;
  half.RowStride *= 2;
  const std::optional<SymbolRead> read = ReadEanUpc(half);
  r.Stress.Half = state(read && SameSymbol(*read, r.Code, r.Kind));
}

std::string StatusLine(const Readiness& r) {
  if (!r.Readable) return "Non leggibile: " + r.Reason;
  const Measures& m = r.Geometry;
  return "Leggibile: " + r.Code + " · X " + Decimal(m.XMm, 3) + " mm (" + Decimal(m.XPercent, 0) +
         " %)";
}

std::string StressSummary(const StressPasses& s) {
  if (!s.Run()) return "non eseguite";
  return std::string("barre più larghe di un punto: ") + PassWord(s.Wider) +
         "; più strette di un punto: " + PassWord(s.Narrower) +
         "; a metà risoluzione: " + PassWord(s.Half);
}

std::string ReportText(const Readiness& r) {
  const Measures& m = r.Geometry;
  std::string t;
  if (!r.ReaderAvailable) {
    t += "Lettura: controllo non disponibile in questa versione\n";
  } else if (r.Readable) {
    t +=
        "Lettura: " + r.Read->Number + " (" + SymbologyName(r.Read->Kind) + "), il numero voluto\n";
  } else {
    t += "Lettura: non leggibile: " + r.Reason + "\n";
  }
  t += "Simbologia: " + std::string(SymbologyName(r.Kind)) + "\n";
  t += "X: " + Decimal(m.XMm, 3) + " mm (" + Decimal(m.XPercent, 0) + " %), " +
       (m.XInRange ? "nell'intervallo GS1 (dall'80 al 200 %)"
                   : "fuori dall'intervallo GS1 (dall'80 al 200 %)") +
       "\n";
  t += "Punti per modulo: " +
       Decimal(m.DotsPerModule, m.DotsPerModule == std::floor(m.DotsPerModule) ? 0 : 2) + " a " +
       Decimal(m.Dpi, m.Dpi == std::floor(m.Dpi) ? 0 : 1) + " dpi\n";
  t += "Margini chiari: " + Decimal(m.LeftMarginX, 1) + "X a sinistra, " +
       Decimal(m.RightMarginX, 1) + "X a destra (GS1: almeno " + Decimal(m.MinLeftMarginX, 0) +
       "X e " + Decimal(m.MinRightMarginX, 0) + "X)" +
       (m.MarginsOk ? "" : ": sotto il minimo GS1 per la stampa") + "\n";
  t += "Altezza delle barre: " + Decimal(m.BarHeightMm, 2) + " mm, nominale " +
       Decimal(m.NominalHeightMm, 2) + " mm a questo X" +
       (m.CutPercent > 0.05 ? " (tagliate del " + Decimal(m.CutPercent, 0) + " %)" : "") + "\n";
  t += "Riduzione delle barre: " +
       (m.ReductionDots > 0
            ? Decimal(m.ReductionMm, 3) + " mm (" + Plural(m.ReductionDots, "punto", "punti") + ")"
            : std::string("nessuna")) +
       "\n";
  switch (r.Check.status) {
    case CheckDigitVerdict::Status::Valid:
      t += "Cifra di controllo: corretta\n";
      break;
    case CheckDigitVerdict::Status::WrongDigit:
      t += "Cifra di controllo: errata, dovrebbe essere " + std::to_string(r.Check.expected) + "\n";
      break;
    case CheckDigitVerdict::Status::NotEan:
      t += "Cifra di controllo: non è un numero EAN\n";
      break;
  }
  t += "Prove di robustezza: " + StressSummary(r.Stress) + "\n";
  t += "Non è un grado di qualità di stampa ISO/IEC 15416: è la lettura del disegno prima della "
       "stampa.";
  return t;
}

}  // namespace codicebarre::readback
