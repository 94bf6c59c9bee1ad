#include "engine/gs1_symbols.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/code128.h"
#include "engine/drawing_units.h"
#include "engine/module_matrix.h"
#include "util/decimal.h"

namespace codicebarre {
namespace {

// Interleaved 2 of 5 (ISO/IEC 16390): the five elements of each digit, 1 for a wide one.
constexpr std::array<std::string_view, 10> kItfDigits{"00110", "10001", "01001", "11000", "00101",
                                                      "10100", "01100", "00011", "10010", "01010"};

// ITF-14 bearer bars: at least 2X thick; 5X comes near the 4.8 mm GS1 asks of printing plates.
constexpr double kItfBearerModules = 5;
// The human-readable line: OCR-B digits 6X high (3 mm at GS1-128's least X), 1X below the bars.
constexpr double kTextHeight = 6;
constexpr double kTextGap = 1;
// Under a 2D symbol, an element on each line: digits 3X high (1,5 mm at the till's 0,495 mm),
// below its quiet zone; a line wider than the symbol widens the drawing by whole modules.
constexpr double kMatrixTextHeight = 3;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string FirstNonDigit(std::string_view s) {
  const auto it = std::find_if(s.begin(), s.end(), [](char c) { return !IsDigit(c); });
  std::size_t n = 1;
  const std::size_t i = static_cast<std::size_t>(it - s.begin());
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return std::string(s.substr(i, n));
}

Error ReadItf14(std::string_view typed, Gs1Content* out) {
  std::string digits(typed);
  if (!typed.empty() && (typed[0] == '(' || typed[0] == '[')) {
    gs1::ElementString s;
    if (Error error = gs1::ParseElementString(typed, &s)) return error;
    if (s.Elements.size() != 1 || s.Elements[0].Ai != "01")
      return Error("ITF-14: porta solo il GTIN (01), senza altri AI");
    digits = s.Elements[0].Data;
  }
  if (!std::all_of(digits.begin(), digits.end(), IsDigit))
    return Error("ITF-14: sono ammesse solo cifre, contiene «" + FirstNonDigit(digits) + "»");
  if (digits.size() == 13) {
    // A GTIN-13: indicator 0 in front, its check digit the ITF-14's. A wrong one is drawn as
    // typed with a warning, as an EAN-13's is.
    const int expected = gs1::Mod10CheckDigit(std::string_view(digits).substr(0, 12));
    if (digits[12] - '0' != expected)
      out->Warning = "GTIN-13 con cifra di controllo errata: dovrebbe essere " +
                     std::to_string(expected) + ", non " + std::string(1, digits[12]);
    digits.insert(digits.begin(), '0');
  } else if (digits.size() == 14) {
    const int expected = gs1::Mod10CheckDigit(std::string_view(digits).substr(0, 13));
    if (digits[13] - '0' != expected)
      return Error("ITF-14: cifra di controllo errata: l'ultima cifra dovrebbe essere " +
                   std::to_string(expected) + ", non " + std::string(1, digits[13]));
  } else {
    return Error("ITF-14: servono 13 o 14 cifre, ce ne sono " + std::to_string(digits.size()));
  }
  out->Encoded = digits;
  out->HumanReadable = digits;
  out->ElementString = "(01)" + digits;
  return {};
}

// What every drawing of these symbols shares: units of one module, whole dots per module.
struct Frame {
  double dots = 0;      // per module, in a raster
  double moduleMm = 0;  // the module's size
  bool exact = false;   // no dots: millimetres as given
};

Error FrameOf(const SymbolSettings& s, bool exact, Frame* f) {
  f->exact = exact && s.ModuleMm.has_value();
  f->dots = std::floor(s.ModuleWidth);
  if (!(s.Dpi > 0)) return Error("risoluzione non valida");
  if (!f->exact && !(f->dots >= 1)) return Error("il modulo è più stretto di un punto");
  f->moduleMm = f->exact ? *s.ModuleMm : f->dots * 25.4 / s.Dpi;
  if (!(f->moduleMm > 0)) return Error("il modulo è più stretto di un punto");
  return {};
}

Result<Drawing> Start(const SymbolSettings& s, const Frame& f, double width, double height) {
  return ModuleDrawing(s, std::max(f.dots, 1.0), f.moduleMm, width, height);
}

double BarHeightOf(const SymbolSettings& s, const Frame& f, bool exact) {
  if (exact && s.HeightMm) return *s.HeightMm / f.moduleMm;
  if (s.BarHeight && f.dots >= 1) return *s.BarHeight / f.dots;
  return kCartonBarHeightMm / f.moduleMm;
}

// Bars and spaces alternating from a bar, each width in modules, from x between top and bottom.
void AddBars(Drawing& d, const std::vector<double>& widths, double x, double top, double bottom) {
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (i % 2 == 0) d.Rects.push_back({Box{x, top, x + widths[i], bottom}, true});
    x += widths[i];
  }
}

// The ink height of OCR-B's digits, in ems.
double DigitInkEm(double* inkTop = nullptr) {
  const gfx::GlyphOutline& eight = gfx::OutlineOf(gfx::Typeface::OcrB, U'8');
  double top = 0, bottom = 0;
  for (const gfx::PathStep& step : eight.Path)
    for (double y : step.y) {
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  if (inkTop) *inkTop = top;
  return bottom - top;
}

double OcrBAdvanceEm(const std::string& text) {
  double advance = 0;
  for (char c : text)
    advance += gfx::OutlineOf(gfx::Typeface::OcrB, static_cast<unsigned char>(c)).Advance;
  return advance;
}

// The OCR-B line centred on [left, right), its digits height high below top; narrowed to
// fit when long. Returns the bottom of the text.
double AddText(Drawing& d, const std::string& text, double left, double right, double top,
               double height = kTextHeight) {
  const gfx::GlyphOutline& eight = gfx::OutlineOf(gfx::Typeface::OcrB, U'8');
  double inkTop = 0, inkBottom = 0;
  for (const gfx::PathStep& step : eight.Path)
    for (double y : step.y) {
      inkTop = std::min(inkTop, y);
      inkBottom = std::max(inkBottom, y);
    }
  double em = height / (inkBottom - inkTop);
  double advance = 0;
  std::u16string line;
  for (char c : text) {
    line += static_cast<char16_t>(static_cast<unsigned char>(c));
    advance += gfx::OutlineOf(gfx::Typeface::OcrB, static_cast<unsigned char>(c)).Advance;
  }
  if (advance > 0) em = std::min(em, (right - left) / advance);
  GlyphRun run;
  run.Face = gfx::Typeface::OcrB;
  run.Size = em;
  run.X = (left + right) / 2 - advance * em / 2;
  run.Baseline = top - inkTop * em;
  run.Text = std::move(line);
  d.Glyphs.push_back(std::move(run));
  return top + (inkBottom - inkTop) * em;
}

Error DrawItf14(const SymbolSettings& s, const Gs1Options& o, const Gs1Content& c, bool exact,
                Drawing* out) {
  if (!(o.WideRatio >= kItfMinRatio && o.WideRatio <= kItfMaxRatio))
    return Error("ITF-14: il rapporto fra elementi larghi e stretti va da 2,25 a 3, non " +
                 ShortDecimal(o.WideRatio, 3));
  Frame f;
  if (Error error = FrameOf(s, exact, &f)) return error;
  // A raster draws wide elements in whole dots: the ratio nearest the asked one within GS1's.
  double wide = o.WideRatio;
  if (!f.exact) {
    const double lo = std::ceil(kItfMinRatio * f.dots - 1e-9);
    const double hi = std::floor(kItfMaxRatio * f.dots + 1e-9);
    wide = std::clamp(std::nearbyint(o.WideRatio * f.dots), lo, hi) / f.dots;
  }
  std::vector<double> widths{1, 1, 1, 1};  // start: narrow bar, space, bar, space
  for (std::size_t i = 0; i < c.Encoded.size(); i += 2) {
    const std::string_view bars = kItfDigits[static_cast<std::size_t>(c.Encoded[i] - '0')];
    const std::string_view spaces = kItfDigits[static_cast<std::size_t>(c.Encoded[i + 1] - '0')];
    for (std::size_t k = 0; k < 5; ++k) {
      widths.push_back(bars[k] == '1' ? wide : 1);
      widths.push_back(spaces[k] == '1' ? wide : 1);
    }
  }
  for (double w : {wide, 1.0, 1.0}) widths.push_back(w);  // stop: wide bar, space, narrow bar
  double symbol = 0;
  for (double w : widths) symbol += w;

  const double bearer = o.Bearer == ItfBearer::None ? 0 : kItfBearerModules;
  const double side = o.Bearer == ItfBearer::Frame ? bearer : 0;
  const double barHeight = BarHeightOf(s, f, exact);
  if (!(barHeight > 0)) return Error("altezza delle barre non valida");
  const double width = 2 * side + 2 * kLinearQuietZone + symbol;
  const double textTop = 2 * bearer + barHeight + kTextGap;
  Result<Drawing> started = Start(s, f, width, textTop + kTextHeight + kTextGap);
  if (!started) return started.error();
  Drawing d = std::move(*started);
  if (bearer > 0) {
    const double barsBottom = bearer + barHeight;
    // Top and bottom bearers run over the quiet zones too, as in the frame: a scan line that
    // leaves the symbol through them then crosses a wide dark element and reads nothing.
    d.Rects.push_back({Box{0, 0, width, bearer}, false});
    d.Rects.push_back({Box{0, barsBottom, width, barsBottom + bearer}, false});
    if (o.Bearer == ItfBearer::Frame) {
      d.Rects.push_back({Box{0, bearer, side, barsBottom}, false});
      d.Rects.push_back({Box{width - side, bearer, width, barsBottom}, false});
    }
  }
  AddBars(d, widths, side + kLinearQuietZone, bearer, bearer + barHeight);
  d.Height = std::max(d.Height, AddText(d, c.HumanReadable, 0, width, textTop) + kTextGap);
  *out = std::move(d);
  return {};
}

Error DrawGs1_128(const SymbolSettings& s, const Gs1Content& c, bool exact, Drawing* out) {
  if (c.Encoded.size() > kGs1_128MaxDataCharacters)
    return Error("GS1-128: al più 48 caratteri di dati, ce ne sono " +
                 std::to_string(c.Encoded.size()));
  Frame f;
  if (Error error = FrameOf(s, exact, &f)) return error;
  std::vector<int> input{code128::kFnc1};
  for (char ch : c.Encoded)
    input.push_back(ch == gs1::kGroupSeparator ? code128::kFnc1 : static_cast<unsigned char>(ch));
  const std::vector<int> codewords = code128::Codewords(input);
  std::vector<double> widths;
  for (int w : code128::Widths(codewords)) widths.push_back(w);
  const double symbol = code128::SymbolModules(codewords);
  const double width = symbol + 2 * kLinearQuietZone;
  const double lengthMm = width * f.moduleMm;
  // A limit of print: the screen layout's pixels are no printed size.
  if (s.Layout == SymbolLayout::Gs1 && lengthMm > kGs1_128MaxLengthMm + 1e-9)
    return Error("GS1-128: il simbolo sarebbe lungo " + DecimalComma(lengthMm, 1) +
                 " mm con i margini, oltre i 165 mm ammessi: meno dati o un modulo più stretto");
  const double barHeight = BarHeightOf(s, f, exact);
  if (!(barHeight > 0)) return Error("altezza delle barre non valida");
  const double textTop = barHeight + kTextGap;
  Result<Drawing> started = Start(s, f, width, textTop + kTextHeight + kTextGap);
  if (!started) return started.error();
  Drawing d = std::move(*started);
  AddBars(d, widths, kLinearQuietZone, 0, barHeight);
  d.Height = std::max(d.Height, AddText(d, c.HumanReadable, 0, width, textTop) + kTextGap);
  *out = std::move(d);
  return {};
}

Error DrawMatrix(const SymbolSettings& s, const ModuleMatrix& m, double quiet, bool exact,
                 const std::vector<std::string>& lines, Drawing* out) {
  Frame f;
  if (Error error = FrameOf(s, exact, &f)) return error;
  const double side = m.Width + 2 * quiet;
  // The lines' widest, and the whole modules the symbol moves right to stand centred on it.
  double widest = 0;
  const double em = kMatrixTextHeight / DigitInkEm();
  for (const std::string& line : lines) widest = std::max(widest, OcrBAdvanceEm(line) * em);
  const double shift = widest > side ? std::ceil((widest - side) / 2 - 1e-9) : 0;
  const double width = side + 2 * shift;
  const double textHeight =
      lines.empty() ? 0 : lines.size() * (kTextGap + kMatrixTextHeight) + kTextGap;
  Result<Drawing> started = Start(s, f, width, m.Height + 2 * quiet + textHeight);
  if (!started) return started.error();
  Drawing d = std::move(*started);
  d.BarReduction = 0;  // a module is a square: ink spread is no matter of its bars
  // One exact square per dark module.
  const double left = shift + quiet;
  for (int y = 0; y < m.Height; ++y)
    for (int x = 0; x < m.Width; ++x)
      if (m.At(x, y)) d.Rects.push_back({Box{left + x, quiet + y, left + x + 1, quiet + y + 1}});
  double top = m.Height + 2 * quiet;
  for (const std::string& line : lines)
    top = AddText(d, line, 0, width, top + kTextGap, kMatrixTextHeight);
  *out = std::move(d);
  return {};
}

// The lines under a 2D symbol: in the gs1 layout, unless asked without.
const std::vector<std::string>& MatrixLines(const SymbolSettings& s, const Gs1Options& o,
                                            const Gs1Content& c) {
  static const std::vector<std::string> none;
  return s.Layout == SymbolLayout::Gs1 && o.MatrixText ? c.Elements : none;
}

}  // namespace

bool IsGs1(Symbology kind) {
  return RowOf(kind).IsGs1();
}

ModuleRange ModuleRangeOf(Symbology kind) {
  return RowOf(kind).Range;
}

const char* const kNoGs1Qr =
    "GS1 QR Code con la stringa GS1 (--content ai): la libreria dei codici QR (libqrencode) non "
    "scrive FNC1 in prima posizione; il QR porta l'indirizzo GS1 Digital Link (--content dl), "
    "la stringa GS1 va in gs1-datamatrix";

bool CarriesDigitalLink(Symbology kind, const Gs1Options& options) {
  const KindRow& row = RowOf(kind);
  if (!row.ChoosesContent) return false;
  if (options.Content == Gs1Content2D::Default) return row.DigitalLinkByDefault;
  return options.Content == Gs1Content2D::DigitalLink;
}

IndicatorGtin WithIndicator(std::string_view typed, int indicator) {
  IndicatorGtin r;
  const std::string digits(typed);
  if (indicator < 0 || indicator > 9) {
    r.Refusal = Error("l'indicatore è una cifra da 0 a 9, non " + std::to_string(indicator));
    return r;
  }
  if (!std::all_of(digits.begin(), digits.end(), IsDigit) ||
      (digits.size() != 12 && digits.size() != 13)) {
    r.Refusal =
        Error("con --indicator servono le 12 o 13 cifre di un GTIN-13" +
              std::string(digits.size() == 14 && std::all_of(digits.begin(), digits.end(), IsDigit)
                              ? ": un GTIN-14 ha già il suo indicatore"
                              : ", non «" + digits + "»"));
    return r;
  }
  const std::string body = std::to_string(indicator) + digits.substr(0, 12);
  r.Gtin14 = body + static_cast<char>('0' + gs1::Mod10CheckDigit(body));
  if (digits.size() == 13) {
    const int expected = gs1::Mod10CheckDigit(std::string_view(digits).substr(0, 12));
    if (digits[12] - '0' != expected)
      r.Warning = "GTIN-13 con cifra di controllo errata: dovrebbe essere " +
                  std::to_string(expected) + ", non " + std::string(1, digits[12]);
  }
  r.Note = "indicatore " + std::to_string(indicator) + ": GTIN-14 " + r.Gtin14 +
           (digits.size() == 13 ? " dal GTIN-13 " + digits : " dalle 12 cifre " + digits) +
           ", con una nuova cifra di controllo";
  return r;
}

Error ReadGs1Content(Symbology kind, std::string_view typed, const Gs1Options& options,
                     Gs1Content* out) {
  return RowOf(kind).ReadContent(typed, options, out);
}

Error DrawGs1Symbol(Symbology kind, const SymbolSettings& settings, const Gs1Options& options,
                    std::string_view typed, bool exact, Drawing* out) {
  const KindRow& row = RowOf(kind);
  Gs1Content content;
  if (Error error = row.ReadContent(typed, options, &content)) return error;
  return row.Paint(settings, options, content, exact, out);
}

namespace {
// An element string read: its human-readable form, and what the symbol carries (the FNC1 data,
// or the Digital Link address).
Error ReadElements(std::string_view typed, const Gs1Options& options, bool digitalLink,
                   Gs1Content* content) {
  gs1::ElementString s;
  if (Error error = gs1::ParseElementString(typed, &s, !options.PartOfLabel)) return error;
  content->ElementString = gs1::HumanReadable(s);
  content->HumanReadable = content->ElementString;
  for (const gs1::Element& e : s.Elements) content->Elements.push_back("(" + e.Ai + ") " + e.Data);
  if (digitalLink) {
    // A URI typed keeps its domain and path unless another resolver is asked for.
    const std::string& resolver = !s.Resolver.empty() && options.Resolver == gs1::kDefaultResolver
                                      ? s.Resolver
                                      : options.Resolver;
    return gs1::DigitalLinkAddress(s, resolver, &content->Encoded);
  }
  content->Encoded = gs1::FNC1Data(s);
  return {};
}
}  // namespace

Error ReadItf14Content(std::string_view typed, const Gs1Options&, Gs1Content* out) {
  Gs1Content content;
  if (Error error = ReadItf14(typed, &content)) return error;
  *out = std::move(content);
  return {};
}

Error ReadGs1_128Content(std::string_view typed, const Gs1Options& options, Gs1Content* out) {
  Gs1Content content;
  if (Error error = ReadElements(typed, options, false, &content)) return error;
  if (content.Encoded.size() > kGs1_128MaxDataCharacters)
    return Error("GS1-128: al più 48 caratteri di dati, separatori compresi, ce ne sono " +
                 std::to_string(content.Encoded.size()));
  *out = std::move(content);
  return {};
}

Error ReadDigitalLinkContent(std::string_view typed, const Gs1Options& options, Gs1Content* out) {
  Gs1Content content;
  if (!CarriesDigitalLink(Symbology::Gs1Qr, options)) return Error(kNoGs1Qr);
  if (Error error = ReadElements(typed, options, true, &content)) return error;
  *out = std::move(content);
  return {};
}

Error ReadElementStringContent(std::string_view typed, const Gs1Options& options, Gs1Content* out) {
  Gs1Content content;
  const bool digitalLink = CarriesDigitalLink(Symbology::Gs1DataMatrix, options);
  if (Error error = ReadElements(typed, options, digitalLink, &content)) return error;
  *out = std::move(content);
  return {};
}

Error ReadDigitalLinkMatrixContent(std::string_view typed, const Gs1Options& options,
                                   Gs1Content* out) {
  Gs1Content content;
  if (Error error = ReadElements(typed, options, true, &content)) return error;
  *out = std::move(content);
  return {};
}

Error PaintItf14(const SymbolSettings& settings, const Gs1Options& options,
                 const Gs1Content& content, bool exact, Drawing* out) {
  return DrawItf14(settings, options, content, exact, out);
}

Error PaintGs1_128(const SymbolSettings& settings, const Gs1Options&, const Gs1Content& content,
                   bool exact, Drawing* out) {
  return DrawGs1_128(settings, content, exact, out);
}

Error PaintQrCode(const SymbolSettings& settings, const Gs1Options& options,
                  const Gs1Content& content, bool exact, Drawing* out) {
  ModuleMatrix m;
  if (Error error = EncodeQrCode(content.Encoded, &m)) return error;
  return DrawMatrix(settings, m, kQrQuietZone, exact, MatrixLines(settings, options, content), out);
}

Error PaintDataMatrix(const SymbolSettings& settings, const Gs1Options& options,
                      const Gs1Content& content, bool exact, Drawing* out) {
  ModuleMatrix m;
  if (Error error = CarriesDigitalLink(Symbology::Gs1DataMatrix, options)
                        ? EncodeDataMatrix(content.Encoded, &m)
                        : EncodeGs1DataMatrix(content.Encoded, &m))
    return error;
  return DrawMatrix(settings, m, kDataMatrixQuietZone, exact,
                    MatrixLines(settings, options, content), out);
}

Error PaintDigitalLinkMatrix(const SymbolSettings& settings, const Gs1Options& options,
                             const Gs1Content& content, bool exact, Drawing* out) {
  ModuleMatrix m;
  if (Error error = EncodeDataMatrix(content.Encoded, &m)) return error;
  return DrawMatrix(settings, m, kDataMatrixQuietZone, exact,
                    MatrixLines(settings, options, content), out);
}

}  // namespace codicebarre
