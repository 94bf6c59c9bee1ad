#include "readback/readiness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/gs1_symbols.h"
#include "engine/page_raster.h"
#include "engine/picture_size.h"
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

// Rows of the picture the reader is given, across the middle of the bars: enough for it to find
// the symbol on two rows that agree with rows to spare, few enough to cost next to nothing in a
// batch. The bars are the same all the way down, so more rows would only repeat these.
constexpr int kBandRows = 16;

// The ink of one character, in ems from the pen on the baseline.
struct Ink {
  double left = 0, right = 0, top = 0, bottom = 0;
  bool any = false;
  double advance = 0;
};

Ink InkOfUncached(gfx::Typeface face, char32_t c) {
  const gfx::GlyphOutline outline = gfx::OutlineOf(face, c);
  const gfx::OutlineBounds b = gfx::BoundsOf(outline);
  if (b.Empty) return Ink{0, 0, 0, 0, false, outline.Advance};
  return Ink{b.Left, b.Right, b.Top, b.Bottom, true, outline.Advance};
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
  switch (d.Unit) {
    case DrawingUnit::Module:
      return d.ModuleMm;
    case DrawingUnit::Millimetre:
      return 1;
    case DrawingUnit::Pixel:
      break;
  }
  return 25.4 / d.Dpi;
}

// A stretch of rows, in units, and whether a character's ink bounds it above or below.
struct Run {
  double Top = 0, Bottom = 0;
  bool InkAbove = false, InkBelow = false;
  double Length() const { return std::max(0.0, Bottom - Top); }
};

// The longest stretch of [top, bottom) that no ink crossing [left, right) covers. Ink that only
// touches an edge (an add-on's digits sitting on its bars) covers nothing.
Run ClearRun(const std::vector<Box>& inks, double left, double right, double top, double bottom) {
  constexpr double kTouch = 1e-6;
  std::vector<std::pair<double, double>> covered;
  for (const Box& ink : inks)
    if (ink.Left < right - kTouch && ink.Right > left + kTouch && ink.Top < bottom - kTouch &&
        ink.Bottom > top + kTouch)
      covered.emplace_back(ink.Top, ink.Bottom);
  std::sort(covered.begin(), covered.end());
  Run best{top, top, false, false};
  double from = top;
  bool inkAbove = false;
  auto consider = [&](double to, bool inkBelow) {
    if (to - from > best.Length()) best = Run{from, to, inkAbove, inkBelow};
  };
  for (const auto& [inkTop, inkBottom] : covered) {
    if (inkTop > from) consider(inkTop, true);
    if (inkBottom > from) {
      from = inkBottom;
      inkAbove = true;
    }
  }
  consider(bottom, false);
  return best;
}

// An add-on's right light margin, GS1's least.
constexpr double kAddOnRightMarginX = 5;

// The drawing's figures for a symbol of the form; mainBars: how many of the drawing's bars
// (the first ones, as both layouts draw them) are the main symbol's, the rest an add-on's; 0 for
// all of them.
Measures Measure(const Drawing& d, SymbolForm form, std::size_t mainBars = 0) {
  const SymbolGeometry& g = GeometryOf(form);
  Measures m;
  m.Ean13Layout = g.LeadingOutside;
  m.MinLeftMarginX = g.Gs1LeftMargin;
  m.MinRightMarginX = g.Gs1RightMargin;
  double left = 1e300, right = -1e300, farRight = -1e300;
  std::size_t bars = 0;
  for (const FilledRect& r : d.Rects)
    if (r.Bar) {
      farRight = std::max(farRight, r.Area.Right);
      if (mainBars && bars++ >= mainBars) continue;
      left = std::min(left, r.Area.Left);
      right = std::max(right, r.Area.Right);
    }
  if (!(right > left)) return m;
  if (farRight > right) m.MinRightMarginX = kAddOnRightMarginX;
  // The guards begin and end the symbol with a bar, so its bars span exactly its modules.
  const double module = (right - left) / g.SymbolModules;
  const double mmPerUnit = MillimetresPerUnit(d);
  m.XMm = module * mmPerUnit;
  m.XPercent = m.XMm / kNominalXMm * 100;
  m.XInRange = m.XPercent >= kMinXPercent - 1e-9 && m.XPercent <= kMaxXPercent + 1e-9;
  m.Dpi = d.Dpi;
  m.DotsPerModule = module * d.DotsPerUnit;
  // A drawing scaled to a printer's dots gives whole modules with a rounding error.
  if (std::abs(m.DotsPerModule - std::round(m.DotsPerModule)) < 1e-6)
    m.DotsPerModule = std::round(m.DotsPerModule);
  m.LeftMarginX = left / module;
  m.RightMarginX = (d.Width - farRight) / module;
  m.MarginsOk =
      m.LeftMarginX >= m.MinLeftMarginX - 1e-9 && m.RightMarginX >= m.MinRightMarginX - 1e-9;

  // A bar counts for its longest stretch inside the picture that no character crosses: below a
  // title line, above its digits, beside an add-on's digits. A reader needs rows of bars alone.
  std::vector<Box> digits;
  for (const GlyphRun& run : d.Glyphs)
    if (const std::optional<Box> ink = InkBox(run)) digits.push_back(*ink);
  double shortest = 1e300;
  double sharedTop = 0, sharedBottom = d.Height;
  double barsLeft = 1e300, barsRight = -1e300;
  for (const FilledRect& r : d.Rects) {
    if (!r.Bar) continue;
    const double top = std::max(r.Area.Top, 0.0);
    const double bottom = std::min(r.Area.Bottom, d.Height);
    sharedTop = std::max(sharedTop, top);
    sharedBottom = std::min(sharedBottom, bottom);
    barsLeft = std::min(barsLeft, r.Area.Left);
    barsRight = std::max(barsRight, r.Area.Right);
    shortest =
        std::min(shortest, ClearRun(digits, r.Area.Left, r.Area.Right, top, bottom).Length());
  }
  // The rows all bars share that no character crosses; the characters' anti-aliased ink covers
  // every dot row its outline enters, the bars' edges round to the nearest dot.
  const Run shared =
      ClearRun(digits, barsLeft, barsRight, sharedTop, std::max(sharedTop, sharedBottom));
  const double dpu = d.DotsPerUnit;
  m.ClearTop = shared.InkAbove ? RoundToInt32(std::ceil(static_cast<long double>(shared.Top) * dpu))
                               : RoundToInt32(static_cast<long double>(shared.Top) * dpu);
  m.ClearBottom = shared.InkBelow
                      ? RoundToInt32(std::floor(static_cast<long double>(shared.Bottom) * dpu))
                      : RoundToInt32(static_cast<long double>(shared.Bottom) * dpu);
  m.ClearBottom = std::max(m.ClearBottom, m.ClearTop);
  if (shortest > 1e299) shortest = 0;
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
std::string Normalised(const std::string& number) {
  return number.size() == 12 ? "0" + number : number;
}

bool SameSymbol(const SymbolRead& read, const Readiness& r) {
  if (read.AddOn != r.ExpectedAddOn) return false;
  // Read as one of the formats the kind is read as: EAN-13 and UPC-A, EAN-8, or UPC-E.
  if (std::string_view(RowOf(read.Kind).ReaderFormats) != RowOf(r.Kind).ReaderFormats) return false;
  return Normalised(read.Number) == Normalised(r.Expected);
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The check character expected: a digit, or an ISBN-10's X.
std::string CheckText(const CheckDigitVerdict& v) {
  return v.expected == 10 ? std::string("X") : std::to_string(v.expected);
}

std::string Why(const Readiness& r) {
  const Measures& m = r.Geometry;
  if (!r.ReaderAvailable) return "controllo non disponibile in questa versione";
  if (r.Check.status == CheckDigitVerdict::Status::NotEan)
    return r.Chosen ? std::string("non è un numero ") + SymbologyName(*r.Chosen)
                    : "non è un numero EAN-13, UPC-A o EAN-8";
  if (r.Check.status == CheckDigitVerdict::Status::WrongDigit)
    return "cifra di controllo errata" +
           (r.Check.expected < 0 ? std::string() : " (dovrebbe essere " + CheckText(r.Check) + ")");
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

// Rows of the picture as the file holds them, one grey byte a dot.
struct Band {
  std::vector<std::uint8_t> grey;
  int width = 0;
  int rows = 0;
  int top = 0;  // in the picture
  GreyView View() const { return {grey.data(), width, rows, width}; }
};

Band TakeBand(const gfx::Bitmap& picture, int top, int rows, int depth) {
  Band band;
  band.width = picture.Width();
  band.rows = rows;
  band.top = top;
  const std::size_t width = static_cast<std::size_t>(band.width);
  band.grey.resize(width * static_cast<std::size_t>(rows));
  const std::uint8_t* previous = nullptr;
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* in = picture.Row(top + y);
    std::uint8_t* out = band.grey.data() + static_cast<std::size_t>(y) * width;
    // Rows across the bars repeat one another.
    if (previous && std::equal(in, in + 3 * width, previous)) {
      std::copy_n(out - width, width, out);
    } else if (depth == 1) {
      // As the 1-bit writers threshold it.
      for (std::size_t x = 0; x < width; ++x)
        out[x] = gfx::IsInk(in[3 * x], in[3 * x + 1], in[3 * x + 2]) ? 0 : 255;
    } else {
      for (std::size_t x = 0; x < width; ++x)
        out[x] = gfx::Luma(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
    }
    previous = in;
  }
  return band;
}

// The band across the middle of the clear rows, inside the picture.
void PlaceBand(Readiness& r, const gfx::Bitmap& picture) {
  const int top = std::clamp(r.Geometry.ClearTop, 0, picture.Height());
  const int bottom = std::clamp(r.Geometry.ClearBottom, top, picture.Height());
  r.BandRows = std::min(kBandRows, bottom - top);
  r.BandTop = top + (bottom - top - r.BandRows) / 2;
}

// Fewer rows than two cannot agree; the reader would take one row as a read.
std::optional<SymbolRead> ReadBand(const GreyView& view, const Readiness& r) {
  if (view.Height < 2) return std::nullopt;
  return ReadSymbol(view, r.Kind, !r.ExpectedAddOn.empty());
}

// The verdict of the input rule on the symbol resolved, as the check-digit verdict the report
// gives: a wrong check digit with the one the kind asks for in its place (RightCheckCharacter;
// 10 for an ISBN-10's X, -1 when none is the one).
CheckDigitVerdict VerdictOf(const Symbol& symbol) {
  const std::u16string_view text = symbol.Code;
  CheckDigitVerdict v;
  v.kind = symbol.Kind;
  v.length = CountCodePoints(text);
  v.allDigits =
      std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
  if (symbol.Refusal) return v;
  if (symbol.Warning.empty()) {
    v.status = CheckDigitVerdict::Status::Valid;
    return v;
  }
  v.status = CheckDigitVerdict::Status::WrongDigit;
  const std::optional<char16_t> right = RightCheckCharacter(symbol.Kind, symbol.Code);
  v.expected = !right ? -1 : *right == u'X' ? 10 : *right - u'0';
  return v;
}

// Everything but the read: the check digit, the measures and where the band goes.
Readiness Prepare(const Drawing& drawing, const gfx::Bitmap& picture, const Symbol& symbol,
                  int depth) {
  const SymbologyChoice chosen = symbol.Chosen;
  Readiness r;
  r.Code = ToUtf8(symbol.Code);
  const std::u16string& text = symbol.Code;
  r.ReaderAvailable = ReaderAvailable();
  r.Depth = depth;
  r.Chosen = chosen;
  if (!chosen && text.find(u'+') == text.npos) {
    r.Check = CheckCode(text);
    // The kind the text is drawn as.
    const Symbology drawn = SymbologyOf(text);
    const KindRow& row = RowOf(drawn);
    r.Kind =
        r.Check.status != CheckDigitVerdict::Status::NotEan ? r.Check.kind : KindOfForm(row.Form);
    r.Expected = r.Code;
    const bool own = row.OwnLayout && drawing.OwnLayout;
    r.Geometry = Measure(drawing, own ? *row.OwnLayout : row.Form);
  } else {
    // A chosen kind or an add-on: the symbol resolved says what it holds.
    r.Check = VerdictOf(symbol);
    SymbolParts parts;
    parts.Form = symbol.Form;
    parts.Digits = symbol.Digits;
    parts.AddOn = symbol.AddOn;
    r.Kind = symbol.Kind;
    r.Expected = ToUtf8(parts.Digits);
    r.ExpectedAddOn = ToUtf8(parts.AddOn);
    // The main symbol's bars come first in the drawing: as many as its pattern has dark runs.
    const TRenderContext encoded = EncodeParts(parts);
    const std::string_view main = encoded.Pattern.View().substr(
        0, static_cast<std::size_t>(GeometryOf(parts.Form).SymbolModules));
    std::size_t runs = 0;
    for (std::size_t i = 0; i < main.size(); ++i)
      if (main[i] == '1' && (i == 0 || main[i - 1] != '1')) ++runs;
    const std::optional<SymbolForm> own = RowOf(symbol.Kind).OwnLayout;
    const SymbolForm form = own && drawing.OwnLayout ? *own : parts.Form;
    r.Geometry = Measure(drawing, form, encoded.AddOnBars.Length() > 0 ? runs : 0);
  }
  PlaceBand(r, picture);
  if (!r.ReaderAvailable) r.Reason = Why(r);
  return r;
}

void Read(Readiness& r, const Band& band) {
  r.Read = ReadBand(band.View(), r);
  if (r.Read) r.Read->Row += band.top;
  r.Readable =
      r.Read && r.Check.status != CheckDigitVerdict::Status::NotEan && SameSymbol(*r.Read, r);
  if (!r.Readable) r.Reason = Why(r);
}

void Stress(Readiness& r, const Band& band) {
  if (!r.Readable || band.rows == 0) return;
  const int width = band.width;
  const std::size_t size = band.grey.size();
  std::vector<std::uint8_t> wider(size), narrower(size);
  for (int y = 0; y < band.rows; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * width;
    const std::uint8_t* in = band.grey.data() + at;
    std::uint8_t* w = wider.data() + at;
    std::uint8_t* n = narrower.data() + at;
    if (y > 0 && std::equal(in, in + width, in - width)) {
      std::copy_n(w - width, width, w);
      std::copy_n(n - width, width, n);
      continue;
    }
    // Ink spreads one dot to the right of every dark run, or loses its leftmost dot.
    // Left of the picture is white.
    if (width > 0) {
      w[0] = in[0];
      n[0] = 255;
    }
    for (int x = 1; x < width; ++x) {
      w[x] = std::min(in[x], in[x - 1]);
      n[x] = std::max(in[x], in[x - 1]);
    }
  }
  // Every other dot and row of the picture (the even ones), as a printer at half the resolution.
  const int first = band.top % 2;
  const int halfWidth = width / 2;
  const int halfRows = (band.rows - first + 1) / 2;
  std::vector<std::uint8_t> half(static_cast<std::size_t>(halfWidth) * std::max(0, halfRows));
  for (int y = 0; y < halfRows; ++y) {
    const std::uint8_t* in = band.grey.data() + static_cast<std::size_t>(first + 2 * y) * width;
    std::uint8_t* out = half.data() + static_cast<std::size_t>(y) * halfWidth;
    for (int x = 0; x < halfWidth; ++x) out[x] = in[2 * x];
  }
  const auto reads = [&r](const std::vector<std::uint8_t>& grey, int w, int rows) {
    const std::optional<SymbolRead> read = ReadBand({grey.data(), w, rows, w}, r);
    return read && SameSymbol(*read, r) ? PassState::Read : PassState::NotRead;
  };
  r.Stress.Wider = reads(wider, width, band.rows);
  r.Stress.Narrower = reads(narrower, width, band.rows);
  r.Stress.Half = reads(half, halfWidth, halfRows);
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
  out.OwnLayout = d.OwnLayout;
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

// A GS1 carton or 2D symbol: read anywhere in the whole picture as the file holds it, as the
// content its rule gives (a Digital Link address by its path, whatever the resolver); its X
// against its own GS1 range. No stress passes: those are the bars' of EAN/UPC.
Readiness CheckGs1Picture(const Drawing& drawing, const gfx::Bitmap& picture, std::string_view code,
                          int depth, Symbology kind) {
  Readiness r;
  r.Code = std::string(code);
  r.Kind = kind;
  r.Depth = depth;
  r.ReaderAvailable = ReaderAvailable();
  Measures& m = r.Geometry;
  m.DotsPerModule = drawing.DotsPerUnit;
  m.XMm = MillimetresPerUnit(drawing);
  m.Dpi = drawing.Dpi;
  const ModuleRange range = ModuleRangeOf(kind);
  m.XPercent = m.XMm / range.NominalMm * 100;
  m.XInRange = InGs1ModuleRange(m.XMm, range.LeastMm, range.MostMm);
  Gs1Content content;
  if (Error refused = ReadGs1Content(kind, code, {}, &content)) {
    r.Reason = refused.message();
    return r;
  }
  r.Check.status = CheckDigitVerdict::Status::Valid;
  r.Check.kind = kind;
  r.Expected = content.Encoded;
  if (!content.Warning.empty()) {
    // An ITF-14's GTIN-13 with a wrong check digit, drawn as typed: as an EAN-13's, not ready.
    r.Check.status = CheckDigitVerdict::Status::WrongDigit;
    r.Check.expected = gs1::Mod10CheckDigit(std::string_view(r.Expected).substr(0, 13));
    r.Check.typed = r.Expected.back() - '0';
    r.Reason = Why(r);
    return r;
  }
  if (!r.ReaderAvailable) {
    r.Reason = Why(r);
    return r;
  }
  const Band band = TakeBand(picture, 0, picture.Height(), depth);
  const std::optional<SymbolRead> symbol = ReadSymbol(band.View(), kind);
  const std::optional<std::string> read =
      symbol ? std::optional<std::string>(symbol->Number) : std::nullopt;
  if (symbol) r.Read = SymbolRead{symbol->Number, {}, kind, 0};
  const std::size_t path = gs1::kDefaultResolver.size();
  r.Readable = read && (*read == r.Expected ||
                        (RowOf(kind).ReadsAddress && read->size() >= r.Expected.size() - path &&
                         read->ends_with(r.Expected.substr(path))));
  if (!r.Readable)
    r.Reason = read ? "si legge un altro contenuto (" + *read + ")"
                    : std::string("il lettore non trova il simbolo");
  return r;
}

Readiness CheckPicture(const Drawing& drawing, const gfx::Bitmap& picture, const Symbol& symbol,
                       int depth) {
  if (symbol.Chosen && IsGs1(*symbol.Chosen))
    return CheckGs1Picture(drawing, picture, ToUtf8(symbol.Code), depth, *symbol.Chosen);
  Readiness r = Prepare(drawing, picture, symbol, depth);
  if (r.ReaderAvailable) Read(r, TakeBand(picture, r.BandTop, r.BandRows, depth));
  return r;
}

void RunStressPasses(Readiness& r, const gfx::Bitmap& picture) {
  if (!r.Readable || r.BandTop < 0 || r.BandTop + r.BandRows > picture.Height()) return;
  Stress(r, TakeBand(picture, r.BandTop, r.BandRows, r.Depth));
}

Readiness CheckPicture(const Drawing& drawing, const gfx::Bitmap& picture, std::string_view code,
                       int depth, SymbologyChoice chosen) {
  return CheckPicture(drawing, picture, Resolve({FromUtf8(code), chosen, std::nullopt, {}}), depth);
}

Readiness CheckPictureWithStress(const Drawing& drawing, const gfx::Bitmap& picture,
                                 const Symbol& symbol, int depth) {
  if (symbol.Chosen && IsGs1(*symbol.Chosen))
    return CheckGs1Picture(drawing, picture, ToUtf8(symbol.Code), depth, *symbol.Chosen);
  Readiness r = Prepare(drawing, picture, symbol, depth);
  if (!r.ReaderAvailable) return r;
  const Band band = TakeBand(picture, r.BandTop, r.BandRows, depth);
  Read(r, band);
  Stress(r, band);
  return r;
}

Readiness CheckPictureWithStress(const Drawing& drawing, const gfx::Bitmap& picture,
                                 std::string_view code, int depth, SymbologyChoice chosen) {
  return CheckPictureWithStress(drawing, picture,
                                Resolve({FromUtf8(code), chosen, std::nullopt, {}}), depth);
}

Result<Readiness> CheckLabel(const LabelPlan& plan, const LabelContent& content, double dpi,
                             int depth) {
  const Drawing label = DrawLabel(plan, content);
  Drawing placed = NewPage(plan.LabelWidthMm, plan.LabelHeightMm);
  placed.BarReduction = label.BarReduction;
  placed.OwnLayout = label.OwnLayout;
  placed.Dpi = dpi;
  double left = 0, top = 0;
  if (plan.Dpi) {
    // As PageComposer places it: the symbol's box on whole dots.
    const double dot = 25.4 / *plan.Dpi;
    left = std::round(plan.SymbolLeftMm / dot) * dot - plan.SymbolLeftMm;
    top = std::round(plan.SymbolTopMm / dot) * dot - plan.SymbolTopMm;
  }
  PlaceDrawing(placed, label, left, top);
  const long double dotsPerMm = dpi / 25.4L;
  const long double wide = std::nearbyintl(plan.LabelWidthMm * dotsPerMm);
  const long double high = std::nearbyintl(plan.LabelHeightMm * dotsPerMm);
  if (wide <= kMaxImageSide && high <= kMaxImageSide &&
      wide * high <= static_cast<long double>(kMaxImagePixels)) {
    const Result<gfx::Bitmap> picture = RasterizePage(placed, dpi);
    if (!picture) return picture.error();
    return CheckPictureWithStress(AtPrinterResolution(placed, dpi), *picture, ToUtf8(content.Code),
                                  depth, content.Chosen);
  }
  // A label larger than a picture the program draws: its symbol alone is read, with up to 20 mm
  // of the label beside it (short of the QR Code) and 3 mm above and below, from whole dots of
  // the label so that the symbol keeps its place on them.
  const auto dot = [&](double mm, bool up) {
    const long double v = mm * dotsPerMm;
    return static_cast<long long>(up ? std::ceil(v) : std::floor(v));
  };
  const double symbolLeft = plan.SymbolLeftMm + left, symbolTop = plan.SymbolTopMm + top;
  double rightMm = symbolLeft + plan.SymbolWidthMm + 20;
  if (plan.Qr)
    rightMm = std::min(rightMm, std::max(symbolLeft + plan.SymbolWidthMm, plan.QrLeftMm));
  const long long l = std::max(0LL, dot(symbolLeft - 20, false));
  const long long t = std::max(0LL, dot(symbolTop - 3, false));
  const long long r = std::min(static_cast<long long>(wide), dot(rightMm, true));
  const long long b =
      std::min(static_cast<long long>(high), dot(symbolTop + plan.SymbolHeightMm + 3, true));
  const double dotMm = 25.4 / dpi;
  Drawing area = NewPage(static_cast<double>(r - l) * dotMm, static_cast<double>(b - t) * dotMm);
  area.BarReduction = label.BarReduction;
  area.OwnLayout = label.OwnLayout;
  area.Dpi = dpi;
  PlaceDrawing(area, label, left - static_cast<double>(l) * dotMm,
               top - static_cast<double>(t) * dotMm);
  const Result<gfx::Bitmap> picture = RasterizePage(area, dpi);
  if (!picture) return picture.error();
  return CheckPictureWithStress(AtPrinterResolution(area, dpi), *picture, ToUtf8(content.Code),
                                depth, content.Chosen);
}

std::string ReadDescription(const Readiness& r) {
  const KindRow& row = RowOf(r.Kind);
  if (!row.Describe || !r.Read) return {};
  return row.Describe(r.Code, r.Read->Number);
}

std::string StatusLine(const Readiness& r) {
  // A build without the reader knows nothing of the picture: not "Non leggibile".
  if (!r.ReaderAvailable) return "Controllo di leggibilità non disponibile in questa versione";
  if (!r.Readable) return "Non leggibile: " + r.Reason;
  const Measures& m = r.Geometry;
  // What the reader read from the picture, never the text typed: an ITF-14 of 13 typed digits
  // reads as 14; an element string is shown in brackets as the content read.
  std::string read = r.Read ? r.Read->Number : r.Code;
  if (r.Read && !r.Read->AddOn.empty()) read += "+" + r.Read->AddOn;
  if (const KindRow& row = RowOf(r.Kind); row.ShowsElementString) {
    Gs1Content content;
    if (!ReadGs1Content(row.Kind, r.Code, {}, &content)) read = content.ElementString;
  }
  if (const std::string said = ReadDescription(r); !said.empty()) read += " (" + said + ")";
  return "Leggibile: " + read + " · X " + Decimal(m.XMm, 3) + " mm (" + Decimal(m.XPercent, 0) +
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
    t += "Lettura: " + r.Read->Number + " (" + SymbologyName(r.Read->Kind) + "), " +
         (IsGs1(r.Kind) ? "il contenuto voluto\n" : "il numero voluto\n");
    if (const std::string said = ReadDescription(r); !said.empty())
      t += std::string(SymbologyName(r.Kind)) + ": " + said + "\n";
  } else {
    t += "Lettura: non leggibile: " + r.Reason + "\n";
  }
  t += "Simbologia: " + std::string(SymbologyName(r.Kind)) + "\n";
  if (IsGs1(r.Kind)) {
    // The carton and 2D symbols: their content checked by their rule, X against their range.
    const ModuleRange range = ModuleRangeOf(r.Kind);
    t += "X: " + Decimal(m.XMm, 3) + " mm (" + Decimal(m.XPercent, 0) + " %), " +
         (m.XInRange ? "nell'intervallo GS1 (da " : "fuori dall'intervallo GS1 (da ") +
         Decimal(range.LeastMm, 3) + " a " + Decimal(range.MostMm, 3) + " mm)\n";
    t += "Non è un grado di qualità di stampa ISO/IEC 15416 o 15415: è la lettura del disegno "
         "prima della stampa.";
    return t;
  }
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
      t += "Cifra di controllo: errata" +
           (r.Check.expected < 0 ? std::string() : ", dovrebbe essere " + CheckText(r.Check)) +
           "\n";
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
