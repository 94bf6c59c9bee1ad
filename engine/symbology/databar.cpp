// GS1 DataBar Omnidirectional, Truncated, Stacked and Stacked Omnidirectional: a GTIN-14 in four
// data characters and two finder patterns (ISO/IEC 24724), drawn in the GS1 geometry.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/drawing_units.h"
#include "engine/gs1_symbols.h"
#include "engine/symbology/rows.h"

namespace codicebarre {
namespace {

// C(n, r), 0 when r is out of range.
long long Choose(int n, int r) {
  if (r < 0 || r > n) return 0;
  long long v = 1;
  for (int i = 1; i <= r; ++i) v = v * (n - r + i) / i;
  return v;
}

// The widths of `count` elements of n modules together, each at most widest, numbered `value` in
// the order ISO/IEC 24724 gives them; anyNarrow false asks for at least one element of 1 module.
template <std::size_t kCount>
std::array<int, kCount> ElementWidths(long long value, int n, int widest, bool anyNarrow) {
  constexpr int count = static_cast<int>(kCount);
  std::array<int, kCount> w{};
  unsigned narrowSoFar = 0;  // bit per element: this one is narrow
  int e = 0;
  for (; e < count - 1; ++e) {
    int width = 1;
    long long sub = 0;
    narrowSoFar |= 1u << e;
    for (;; ++width, narrowSoFar &= ~(1u << e)) {
      const int left = count - e - 1;  // elements after this one
      sub = Choose(n - width - 1, left - 1);
      if (!anyNarrow && narrowSoFar == 0 && n - width - left >= left)
        sub -= Choose(n - width - left - 1, left - 1);
      if (left > 1) {
        long long over = 0;
        for (int most = n - width - (left - 1); most > widest; --most)
          over += Choose(n - width - most - 1, left - 2);
        sub -= over * left;
      } else if (n - width > widest) {
        --sub;
      }
      value -= sub;
      if (value < 0 || width >= n) break;  // the last: a value out of range ends here
    }
    value += sub;
    n -= width;
    w[static_cast<std::size_t>(e)] = width;
  }
  w[static_cast<std::size_t>(e)] = n;
  return w;
}

// A data character's group: its first value, modules and widest element of the odd and even
// elements, and the count of even (outside characters) or odd (inside) combinations.
struct Group {
  int First, OddModules, EvenModules, OddWidest, EvenWidest, Combinations;
};
constexpr Group kOutside[] = {{0, 12, 4, 8, 1, 1},
                              {161, 10, 6, 6, 3, 10},
                              {961, 8, 8, 4, 5, 34},
                              {2015, 6, 10, 3, 6, 70},
                              {2715, 4, 12, 1, 8, 126}};
constexpr Group kInside[] = {
    {0, 5, 10, 2, 7, 4}, {336, 7, 8, 4, 5, 20}, {1036, 9, 6, 6, 3, 48}, {1516, 11, 4, 8, 1, 81}};

// The eight widths of a data character, odd and even elements alternating from an odd one.
std::array<int, 8> DataCharacter(int value, bool outside) {
  const std::span<const Group> groups = outside ? std::span<const Group>(kOutside) : kInside;
  std::size_t g = 0;
  while (g + 1 < groups.size() && value >= groups[g + 1].First) ++g;
  const Group& k = groups[g];
  const int v = value - k.First;
  const int odd = outside ? v / k.Combinations : v % k.Combinations;
  const int even = outside ? v % k.Combinations : v / k.Combinations;
  const auto o = ElementWidths<4>(odd, k.OddModules, k.OddWidest, outside);
  const auto e = ElementWidths<4>(even, k.EvenModules, k.EvenWidest, !outside);
  return {o[0], e[0], o[1], e[1], o[2], e[2], o[3], e[3]};
}

constexpr int kFinders[9][5] = {{3, 8, 2, 1, 1}, {3, 5, 5, 1, 1}, {3, 3, 7, 1, 1},
                                {3, 1, 9, 1, 1}, {2, 7, 4, 1, 1}, {2, 5, 6, 1, 1},
                                {2, 3, 8, 1, 1}, {1, 5, 7, 1, 1}, {1, 3, 9, 1, 1}};

// The 46 elements of the symbol from its light guard: the GTIN-14's first 13 digits.
std::array<int, 46> OmniElements(std::string_view digits13) {
  long long value = 0;
  for (char c : digits13) value = value * 10 + (c - '0');
  const long long left = value / 4537077, right = value % 4537077;
  const int data[4] = {static_cast<int>(left / 1597), static_cast<int>(left % 1597),
                       static_cast<int>(right / 1597), static_cast<int>(right % 1597)};
  std::array<std::array<int, 8>, 4> chars;
  for (std::size_t i = 0; i < 4; ++i) chars[i] = DataCharacter(data[i], i % 2 == 0);
  // The checksum: the widths of the four characters in their own order, weighted 3^k mod 79.
  int check = 0;
  int weight = 1;
  for (const auto& c : chars)
    for (int w : c) {
      check = (check + w * weight) % 79;
      weight = weight * 3 % 79;
    }
  if (check >= 8) ++check;
  if (check >= 72) ++check;
  std::array<int, 46> el{};
  el[0] = el[1] = el[44] = el[45] = 1;
  for (int j = 0; j < 8; ++j) {
    el[static_cast<std::size_t>(2 + j)] = chars[0][static_cast<std::size_t>(j)];
    el[static_cast<std::size_t>(15 + j)] = chars[1][static_cast<std::size_t>(7 - j)];
    el[static_cast<std::size_t>(23 + j)] = chars[3][static_cast<std::size_t>(j)];
    el[static_cast<std::size_t>(36 + j)] = chars[2][static_cast<std::size_t>(7 - j)];
  }
  for (int j = 0; j < 5; ++j) {
    el[static_cast<std::size_t>(10 + j)] = kFinders[check / 9][j];
    el[static_cast<std::size_t>(31 + j)] = kFinders[check % 9][4 - j];
  }
  return el;
}

// The modules of a row of elements from a light one: true for dark.
std::vector<bool> Modules(std::span<const int> elements, bool firstDark = false) {
  std::vector<bool> row;
  bool dark = firstDark;
  for (int w : elements) {
    row.insert(row.end(), static_cast<std::size_t>(w), dark);
    dark = !dark;
  }
  return row;
}

// A separator of the stacked omnidirectional symbol under or over a row: the row's complement,
// light in the four modules at either end; under the finder pattern (modules from..to), light
// under its bars and alternating dark and light from dark under each run of its spaces.
std::vector<bool> Separator(const std::vector<bool>& row, std::size_t from, std::size_t to) {
  std::vector<bool> sep(row.size(), false);
  for (std::size_t i = 4; i + 4 < row.size(); ++i) sep[i] = !row[i];
  bool next = true;
  for (std::size_t i = from; i < to; ++i) {
    sep[i] = !row[i] && next;
    next = row[i] || !next;
  }
  return sep;
}

// The separator of the stacked symbol between its rows: dark where both rows are light, light
// where both are dark, alternating where they differ.
std::vector<bool> MiddleSeparator(const std::vector<bool>& top, const std::vector<bool>& bottom) {
  std::vector<bool> sep(top.size(), false);
  bool previous = bottom[4];
  for (std::size_t i = 4; i + 4 < top.size(); ++i) {
    sep[i] = top[i] == bottom[i] ? !top[i] : !previous;
    previous = sep[i];
  }
  return sep;
}

enum class Form { Omni, Truncated, Stacked, StackedOmni };

// A row of modules and its height in modules.
struct Band {
  std::vector<bool> Dark;
  double Height;
};

// The rows of the symbol, top first; barHeight the height of a one-row symbol, or nothing for
// GS1's.
std::vector<Band> Bands(Form form, std::string_view digits13, std::optional<double> barHeight) {
  const std::array<int, 46> el = OmniElements(digits13);
  const std::vector<bool> whole = Modules(el);
  if (form == Form::Omni || form == Form::Truncated)
    return {{whole, barHeight.value_or(form == Form::Omni ? 33 : 13)}};
  // Two rows of 50 modules: the left half with a dark-light guard after it, the right half with
  // one before it.
  std::vector<bool> top(whole.begin(), whole.begin() + 48);
  top.insert(top.end(), {true, false});
  std::vector<bool> bottom{true, false};
  bottom.insert(bottom.end(), whole.begin() + 48, whole.end());
  if (form == Form::Stacked) {
    const double k = barHeight ? *barHeight / 13 : 1;
    return {{top, 5 * k}, {MiddleSeparator(top, bottom), 1 * k}, {bottom, 7 * k}};
  }
  std::vector<bool> checker(50, false);
  for (std::size_t i = 5; i < 46; i += 2) checker[i] = true;
  const double row = barHeight ? std::max(1.0, (*barHeight - 3) / 2) : 33;
  return {{top, row},
          {Separator(top, 18, 33), 1},
          {checker, 1},
          {Separator(bottom, 17, 32), 1},
          {bottom, row}};
}

// The OCR-B line centred on [0, width), its digits 6X high below top, narrowed to fit. Returns
// its bottom.
double AddLine(Drawing& d, const std::string& text, double width, double top) {
  constexpr double kHeight = 6;
  const gfx::GlyphOutline& eight = gfx::OutlineOf(gfx::Typeface::OcrB, U'8');
  double inkTop = 0, inkBottom = 0;
  for (const gfx::PathStep& step : eight.Path)
    for (double y : step.y) {
      inkTop = std::min(inkTop, y);
      inkBottom = std::max(inkBottom, y);
    }
  GlyphRun run;
  run.Face = gfx::Typeface::OcrB;
  double advance = 0;
  for (char c : text) {
    run.Text += static_cast<char16_t>(static_cast<unsigned char>(c));
    advance += gfx::OutlineOf(gfx::Typeface::OcrB, static_cast<unsigned char>(c)).Advance;
  }
  run.Size = kHeight / (inkBottom - inkTop);
  if (advance > 0) run.Size = std::min(run.Size, width / advance);
  run.X = width / 2 - advance * run.Size / 2;
  run.Baseline = top - inkTop * run.Size;
  d.Glyphs.push_back(std::move(run));
  return top + (inkBottom - inkTop) * run.Size;
}

constexpr double kMargin = 1;  // light modules beside the guards' own light module

Error ReadGtin(std::string_view name, std::string_view typed, Gs1Content* out) {
  const std::string what(name);
  std::string digits(typed);
  if (!typed.empty() && (typed[0] == '(' || typed[0] == '[')) {
    gs1::ElementString s;
    if (Error error = gs1::ParseElementString(typed, &s)) return error;
    if (s.Elements.size() != 1 || s.Elements[0].Ai != "01")
      return Error(what + ": porta solo il GTIN (01), senza altri AI");
    digits = s.Elements[0].Data;
  }
  for (char c : digits)
    if (c < '0' || c > '9')
      return Error(what + ": sono ammesse solo cifre, contiene «" + std::string(1, c) + "»");
  if (digits.size() == 13) digits.insert(digits.begin(), '0');  // a GTIN-13
  if (digits.size() != 14)
    return Error(what + ": servono le 13 cifre di un GTIN-13 o le 14 di un GTIN-14, ce ne sono " +
                 std::to_string(typed.size()));
  const int expected = gs1::Mod10CheckDigit(std::string_view(digits).substr(0, 13));
  if (digits[13] - '0' != expected)
    return Error(what + ": cifra di controllo errata: l'ultima cifra dovrebbe essere " +
                 std::to_string(expected) + ", non " + std::string(1, digits[13]));
  out->Encoded = digits;
  out->HumanReadable = "(01)" + digits;
  out->ElementString = out->HumanReadable;
  return {};
}

Error Paint(Form form, const SymbolSettings& s, const Gs1Content& c, bool exact, Drawing* out) {
  const bool vector = exact && s.ModuleMm.has_value();
  const double dots = std::floor(s.ModuleWidth);
  if (!(s.Dpi > 0)) return Error("risoluzione non valida");
  if (!vector && !(dots >= 1)) return Error("il modulo è più stretto di un punto");
  const double moduleMm = vector ? *s.ModuleMm : dots * 25.4 / s.Dpi;
  if (!(moduleMm > 0)) return Error("il modulo è più stretto di un punto");
  std::optional<double> height;
  if (exact && s.HeightMm)
    height = *s.HeightMm / moduleMm;
  else if (s.BarHeight && dots >= 1)
    height = *s.BarHeight / dots;
  if (height && !(*height > 0)) return Error("altezza delle barre non valida");
  const std::vector<Band> bands = Bands(form, std::string_view(c.Encoded).substr(0, 13), height);
  const double width = static_cast<double>(bands[0].Dark.size()) + 2 * kMargin;
  double bottom = 0;
  for (const Band& b : bands) bottom += b.Height;
  Result<Drawing> started = ModuleDrawing(s, std::max(dots, 1.0), moduleMm, width, bottom + 8);
  if (!started) return started.error();
  Drawing d = std::move(*started);
  double y = 0;
  for (const Band& b : bands) {
    for (std::size_t i = 0; i < b.Dark.size();) {
      std::size_t j = i;
      while (j < b.Dark.size() && b.Dark[j] == b.Dark[i]) ++j;
      if (b.Dark[i])
        d.Rects.push_back({Box{kMargin + static_cast<double>(i), y,
                               kMargin + static_cast<double>(j), y + b.Height},
                           bands.size() == 1});
      i = j;
    }
    y += b.Height;
  }
  d.Height = AddLine(d, c.HumanReadable, width, bottom + 1) + 1;
  *out = std::move(d);
  return {};
}

template <Form kForm>
Error PaintForm(const SymbolSettings& settings, const Gs1Options&, const Gs1Content& content,
                bool exact, Drawing* out) {
  return Paint(kForm, settings, content, exact, out);
}

Error ReadContent(const char* name, std::string_view typed, Gs1Content* out) {
  Gs1Content content;
  if (Error error = ReadGtin(name, typed, &content)) return error;
  *out = std::move(content);
  return {};
}

template <const char* kName>
Error ReadForm(std::string_view typed, const Gs1Options&, Gs1Content* out) {
  return ReadContent(kName, typed, out);
}

constexpr char kOmniName[] = "GS1 DataBar";
constexpr char kTruncatedName[] = "DataBar Trunc.";
constexpr char kStackedName[] = "DataBar Stack.";
constexpr char kStackedOmniName[] = "DataBar St.Omni";

// What the four forms' rows share: GS1's X of the retail point of sale, the guards' own light
// module as light margin, the (01) line.
constexpr KindRow DataBarRow(Symbology kind, const char* name, const char* option,
                             Gs1ContentRule read, Gs1Painter paint, const char* formats) {
  return KindRow{.Kind = kind,
                 .Name = name,
                 .Option = option,
                 .Range = {kNominalModuleMm, kMinModuleMm, kMaxModuleMm},
                 .ReadContent = read,
                 .Paint = paint,
                 .ThirteenDigitsWhole = true,
                 .Parts = kinds::Gs1Parts,
                 .ReaderFormats = formats,
                 .ReaderIdentifier = "]e0",
                 .ShowsElementString = true,
                 .LeastLeftMargin = 0,
                 .LeastRightMargin = 0,
                 .OnLabels = true,
                 .LabelCut = LabelBarCut::None};
}

}  // namespace

namespace kinds {
const KindRow kDataBar = DataBarRow(Symbology::DataBar, kOmniName, "databar", ReadForm<kOmniName>,
                                    PaintForm<Form::Omni>, "DataBar");
const KindRow kDataBarTruncated =
    DataBarRow(Symbology::DataBarTruncated, kTruncatedName, "databar-truncated",
               ReadForm<kTruncatedName>, PaintForm<Form::Truncated>, "DataBar");
const KindRow kDataBarStacked =
    DataBarRow(Symbology::DataBarStacked, kStackedName, "databar-stacked", ReadForm<kStackedName>,
               PaintForm<Form::Stacked>, "DataBar");
const KindRow kDataBarStackedOmni =
    DataBarRow(Symbology::DataBarStackedOmni, kStackedOmniName, "databar-stacked-omni",
               ReadForm<kStackedOmniName>, PaintForm<Form::StackedOmni>, "DataBar");
}  // namespace kinds

}  // namespace codicebarre
