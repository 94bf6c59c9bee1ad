// GS1 DataBar: Omnidirectional, Truncated, Stacked and Stacked Omnidirectional read back by
// zxing-cpp and zbarimg (both read the stacked forms too) and compared module for module with
// zint's symbol of the same GTIN (zint --dump); Limited, Expanded and Expanded Stacked module for
// module with zint and bwip-js on tables of GTINs and element strings, Expanded (Stacked) read
// back; the heights and the input rules' refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/gs1_symbols.h"
#include "engine/raster.h"
#include "output/bmp.h"
#include "tests/support/command.h"
#include "tests/support/decode.h"
#include "tests/support/scratch.h"

namespace codicebarre {
namespace {

SymbolSettings Settings(double dots) {
  SymbolSettings s;
  s.Layout = SymbolLayout::Gs1;
  s.Dpi = 300;
  s.ModuleWidth = dots;
  return s;
}

gfx::Bitmap Picture(Symbology kind, const std::string& typed, double dots) {
  Drawing d;
  const Error error = DrawGs1Symbol(kind, Settings(dots), {}, typed, false, &d);
  EXPECT_FALSE(error) << error.message();
  return RasterizeDrawing(d);
}

bool Ink(const gfx::Bitmap& b, int x, int y) {
  const std::uint8_t* p = b.Row(y) + 3 * x;
  return gfx::IsInk(p[0], p[1], p[2]);
}

// GTINs over the data characters' groups: all zeros, all nines below the limit, GS1's examples.
constexpr const char* kGtins[] = {"00000000000000", "09501101530003", "12345678901231",
                                  "99999999999997", "04012345678901", "15900110990104"};

TEST(DataBar, EveryFormReadsBackAsTheGtin) {
  const std::filesystem::path dir = testing::FreshTestFolder("databar");
  for (const Symbology kind : {Symbology::DataBar, Symbology::DataBarTruncated,
                               Symbology::DataBarStacked, Symbology::DataBarStackedOmni})
    for (const char* gtin : kGtins) {
      SCOPED_TRACE(std::string(SymbologyName(kind)) + " " + gtin);
      const gfx::Bitmap picture = Picture(kind, gtin, 3);
      if (testing::kHaveZxing) {
        const std::optional<testing::SymbolReading> read = testing::ReadGs1WithZxing(picture);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->Identifier, "]e0");
        EXPECT_EQ(read->Text, gtin);
      }
      if (!testing::kHaveZbar) continue;
      const std::filesystem::path file = dir / "d.bmp";
      const std::vector<std::uint8_t> bytes = EncodeBmp(picture, 24, 300);
      std::ofstream(file, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
      const std::optional<testing::ZbarReading> zbar = testing::ReadWithZbar(file);
      ASSERT_TRUE(zbar.has_value());
      EXPECT_EQ(zbar->Type, "DataBar");
      EXPECT_EQ(zbar->Text, std::string("01") + gtin);
    }
}

// zint's rows of modules, "1" for dark, without its padding to whole bytes: its symbol of the
// data (a GTIN's 13 digits, or an element string in square brackets) with its own options.
std::vector<std::string> ZintRows(int type, const std::string& data, std::size_t width,
                                  const std::string& options = "") {
  std::string quoted;
  for (char c : data) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  const std::optional<std::string> dump =
      testing::CommandOutput("zint -b " + std::to_string(type) + " " + options + " --dump -d '" +
                             quoted + "' 2>/dev/null");
  std::vector<std::string> rows;
  if (!dump) return rows;
  std::string row;
  for (char c : *dump) {
    if (c == '\n') {
      if (!row.empty()) rows.push_back(row.substr(0, width));
      row.clear();
    } else if (c != ' ') {
      const int v = c <= '9' ? c - '0' : c - 'A' + 10;
      for (int b = 3; b >= 0; --b) row += (v >> b & 1) ? '1' : '0';
    }
  }
  return rows;
}

// Our rows at one dot a module: each distinct run of identical pixel rows above the text.
std::vector<std::string> OurRows(const gfx::Bitmap& picture, std::size_t width) {
  std::vector<std::string> rows;
  for (int y = 0; y < picture.Height(); ++y) {
    std::string row;
    for (std::size_t x = 1; x <= width; ++x)
      row += Ink(picture, static_cast<int>(x), y) ? '1' : '0';
    if (row.find('1') == std::string::npos) break;  // the light gap above the text
    if (rows.empty() || rows.back() != row) rows.push_back(row);
  }
  return rows;
}

TEST(DataBar, EveryFormAsZintDrawsTheSameGtin) {
  if (!testing::kHaveZbar) GTEST_SKIP() << "zint is run as a command";
  struct Form {
    Symbology kind;
    int zint;
    std::size_t width;
  };
  for (const Form f :
       {Form{Symbology::DataBar, 29, 96}, Form{Symbology::DataBarTruncated, 29, 96},
        Form{Symbology::DataBarStacked, 79, 50}, Form{Symbology::DataBarStackedOmni, 80, 50}})
    for (const char* gtin : kGtins) {
      SCOPED_TRACE(std::string(SymbologyName(f.kind)) + " " + gtin);
      const std::vector<std::string> theirs =
          ZintRows(f.zint, std::string(gtin).substr(0, 13), f.width);
      ASSERT_FALSE(theirs.empty());
      const std::vector<std::string> ours = OurRows(Picture(f.kind, gtin, 1), f.width);
      ASSERT_EQ(ours.size(), theirs.size());
      // The rows of bars agree module for module.
      EXPECT_EQ(ours.front(), theirs.front());
      EXPECT_EQ(ours.back(), theirs.back());
      // The separators: light in the four modules at either end. Stacked: between the rows,
      // light where both are dark and dark where both are light. Stacked omnidirectional: never
      // dark over or under a dark module of the row beside it. (zint 2.11's separators now and
      // then differ from ours by a module or two where the rows differ or under the finders; no
      // reader here reads them.)
      for (std::size_t r = 1; r + 1 < ours.size(); ++r) {
        EXPECT_EQ(ours[r].substr(0, 4), "0000");
        EXPECT_EQ(ours[r].substr(f.width - 4), "0000");
      }
      for (std::size_t x = 4; x + 4 < f.width; ++x) {
        const char top = ours.front()[x], bottom = ours.back()[x];
        if (f.kind == Symbology::DataBarStacked) {
          if (top == bottom) {
            EXPECT_NE(ours[1][x], top) << x;
          }
        } else if (f.kind == Symbology::DataBarStackedOmni) {
          EXPECT_FALSE(top == '1' && ours[1][x] == '1') << x;
          EXPECT_FALSE(bottom == '1' && ours[3][x] == '1') << x;
        }
      }
    }
}

// The width of our first row of bars at one dot a module, from the left margin's one module.
std::size_t RowWidth(const gfx::Bitmap& picture) {
  std::size_t last = 0;
  for (int x = 0; x < picture.Width(); ++x)
    if (Ink(picture, x, 0)) last = static_cast<std::size_t>(x);
  return last;  // the guard's light module is the first of the row, its last dark module here
}

// zint's element string: square brackets for the round ones (typed in round ones).
std::string Bracketed(std::string s) {
  if (s.empty() || s[0] != '(') return s;
  for (char& c : s)
    if (c == '(')
      c = '[';
    else if (c == ')')
      c = ']';
  return s;
}

TEST(DataBarLimited, AsZintDrawsTheSameGtin) {
  if (!testing::kHaveZbar) GTEST_SKIP() << "zint is run as a command";
  // Over the seven groups of both characters, indicator 0 and 1.
  for (const char* gtin :
       {"00000000000000", "09501101530003", "15012345678907", "19999999999996", "00123456789012",
        "10614141999996", "01234567890128", "11000000000001", "05055775500010", "18000000000001"}) {
    SCOPED_TRACE(gtin);
    std::string g(gtin);
    g[13] = static_cast<char>('0' + gs1::Mod10CheckDigit(g.substr(0, 13)));
    const std::vector<std::string> theirs = ZintRows(30, g.substr(0, 13), 74);
    ASSERT_EQ(theirs.size(), 1u);
    const gfx::Bitmap picture = Picture(Symbology::DataBarLimited, g, 1);
    EXPECT_EQ(OurRows(picture, 74), theirs);
    // Five light modules after the right guard, one before the left one's light module.
    EXPECT_EQ(picture.Width(), 1 + 74 + 5);
  }
}

// Element strings over the encodation methods: a GTIN with more data, a variable-measure GTIN
// with its weight (kg, lb), weight and date, price with and without the currency; any data;
// the three modes (numeric, alphanumeric, ISO/IEC 646) and their latches; short and long.
constexpr const char* kElementStrings[] = {
    "(01)09501101530003",
    "(01)98898765432106(3103)012345",
    "(01)98898765432106(3202)012345",
    "(01)98898765432106(3203)012345",
    "(01)98898765432106(3103)032768",
    "(01)98898765432106(3102)012345(11)260115",
    "(01)98898765432106(3202)012345(15)991231",
    "(01)98898765432106(3105)123456(17)270100",
    "(01)98898765432106(3203)000150(13)250312",
    "(01)98898765432106(3922)1234(3103)001250",
    "(01)98898765432106(3932)97812345(3103)001250(10)AB1",
    "(01)95012345678903(3922)795(30)5",
    "(01)09501101530003(10)ABC123(17)271231",
    "(01)09501101530003(17)271231(10)L1",
    "(01)09501101530003(10)abc-DEF.12/x(21)A%B&C",
    "(00)095011015300000003(400)12345678901234567890",
    "(8004)9501101A1B2C3D4E5F6",
    "(8004)9501101530003ABC*,-./",
    "(01)09501101530003(21)ab(10)12",
    "(01)09501101530003(10)1(21)2",
    "(00)095011015300000003",
    "(01)09501101530003(11)260101(30)12345678",
    "[91]a!\"%&'()*+,-./:;<=>?_z",
    "(01)12345678901231(10)ABCDEFGHIJKLMNOPQRST",
    "(01)12345678901231(21)12345678901234567890(10)123",
};

// zxing-cpp and zbarimg read every element string back as its FNC1 data (zxing-cpp 1.4 gives
// the human-readable line); the stacked form too where the reader reads it. Two faults of the
// readers, not of the symbols (zint's symbols of the same data, module for module ours, read the
// same): zxing-cpp 1.4 finds no symbol of four characters, the least there is, and zbarimg 0.23
// misreads what follows an FNC1 after lower-case letters.
TEST(DataBarExpanded, ReadsBackAsTheElementString) {
  const std::filesystem::path dir = testing::FreshTestFolder("databar-expanded");
  const std::string_view zxingMisses = "(01)09501101530003";
  const std::string_view zbarMisreads[] = {"(01)09501101530003(10)abc-DEF.12/x(21)A%B&C",
                                           "(01)09501101530003(21)ab(10)12"};
  for (const Symbology kind : {Symbology::DataBarExpanded, Symbology::DataBarExpandedStacked})
    for (const char* typed : kElementStrings) {
      SCOPED_TRACE(std::string(SymbologyName(kind)) + " " + typed);
      gs1::ElementString s;
      ASSERT_FALSE(gs1::ParseElementString(typed, &s));
      const std::string expected = gs1::FNC1Data(s);
      const gfx::Bitmap picture = Picture(kind, typed, 3);
      if (testing::kHaveZxing && typed != zxingMisses) {
        const std::optional<testing::SymbolReading> read = testing::ReadGs1WithZxing(picture);
        EXPECT_TRUE(read.has_value()) << "zxing-cpp";
        if (read) {
          EXPECT_EQ(read->Identifier, "]e0");
          EXPECT_EQ(read->Text, read->Text.starts_with('(') ? gs1::HumanReadable(s) : expected);
        }
      }
      if (!testing::kHaveZbar || kind == Symbology::DataBarExpandedStacked ||
          std::find(std::begin(zbarMisreads), std::end(zbarMisreads), typed) !=
              std::end(zbarMisreads))
        continue;
      const std::filesystem::path file = dir / "e.bmp";
      const std::vector<std::uint8_t> bytes = EncodeBmp(picture, 24, 300);
      std::ofstream(file, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
      const std::optional<testing::ZbarReading> zbar = testing::ReadWithZbar(file);
      EXPECT_TRUE(zbar.has_value()) << "zbarimg";
      if (zbar) {
        EXPECT_EQ(zbar->Type, "DataBar-Exp");
        EXPECT_EQ(zbar->Text, expected);
      }
    }
}

// Expanded Stacked whose last row would hold one character alone takes one more, of padding:
// a last digit alone before it takes its 7 bits, not the 4 of a digit that ends the data (a
// reader read "(21)805" as "(21)8037003").
TEST(DataBarExpandedStacked, APaddingCharacterReadsAsNothing) {
  if (!testing::kHaveZxing) GTEST_SKIP() << "zxing-cpp";
  const std::pair<int, const char*> cases[] = {
      {2, "(01)04303067394812(10)01195(21)805"},
      {2, "(01)08038285311742(10)d(21)511"},
      {6, "(01)01771763039864(10)%--<<(21)5"},
      {10, "(01)02774005151293(10)CA9561182(21)882"},
  };
  for (const auto& [segments, typed] : cases) {
    SCOPED_TRACE(typed);
    Gs1Options options;
    options.Segments = segments;
    Drawing d;
    ASSERT_FALSE(
        DrawGs1Symbol(Symbology::DataBarExpandedStacked, Settings(3), options, typed, false, &d));
    const std::optional<testing::SymbolReading> read =
        testing::ReadGs1WithZxing(RasterizeDrawing(d));
    ASSERT_TRUE(read.has_value());
    gs1::ElementString s;
    ASSERT_FALSE(gs1::ParseElementString(typed, &s));
    EXPECT_EQ(read->Text, read->Text.starts_with('(') ? gs1::HumanReadable(s) : gs1::FNC1Data(s));
  }
}

TEST(DataBarExpanded, AsZintDrawsTheSameElementString) {
  if (!testing::kHaveZbar) GTEST_SKIP() << "zint is run as a command";
  for (const char* typed : kElementStrings) {
    SCOPED_TRACE(typed);
    const gfx::Bitmap picture = Picture(Symbology::DataBarExpanded, typed, 1);
    const std::size_t width = RowWidth(picture);
    const std::vector<std::string> theirs = ZintRows(31, Bracketed(typed), width);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(OurRows(picture, width).front(), theirs.front());
  }
}

// Expanded Stacked: segments to a row even and odd in pairs (zint's --cols counts pairs), rows
// whose last is short by one segment or by a pair, last rows that read from the right and from
// the left after a wide guard, one row and many.
TEST(DataBarExpandedStacked, AsZintDrawsTheSameElementString) {
  if (!testing::kHaveZbar) GTEST_SKIP() << "zint is run as a command";
  for (const int segments : {2, 4, 6, 8, 10, 22})
    for (const char* typed : kElementStrings) {
      SCOPED_TRACE(std::to_string(segments) + " segments " + typed);
      Gs1Options options;
      options.Segments = segments;
      Drawing d;
      const Error error =
          DrawGs1Symbol(Symbology::DataBarExpandedStacked, Settings(1), options, typed, false, &d);
      ASSERT_FALSE(error) << error.message();
      const gfx::Bitmap picture = RasterizeDrawing(d);
      const std::size_t width = RowWidth(picture);
      const std::vector<std::string> theirs =
          ZintRows(81, Bracketed(typed), width, "--cols=" + std::to_string(segments / 2));
      ASSERT_FALSE(theirs.empty());
      const std::vector<std::string> ours = OurRows(picture, width);
      ASSERT_GE(ours.size(), theirs.size());
      EXPECT_EQ(std::vector<std::string>(ours.begin(), ours.begin() + theirs.size()), theirs);
    }
}

// bwip-js (installed by scripts/install-deps.sh into ~/.cache/codicebarre/bwip-js) as a second
// oracle: the rows of modules of its symbols of the same data, "1" for dark, one line per text
// and "|" between rows, or "ERR"; nothing when it cannot be run.
std::vector<std::string> BwipJsRows(const std::string& bcid, const std::string& options,
                                    const std::vector<std::string>& texts) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  if ((!cache || !*cache) && !home) return {};
  const std::filesystem::path dir =
      (cache && *cache ? std::filesystem::path(cache) : std::filesystem::path(home) / ".cache") /
      "codicebarre/bwip-js/node_modules/bwip-js";
  std::error_code ec;
  if (!std::filesystem::exists(dir / "package.json", ec)) return {};
  const char* script = R"(
const b = require(process.argv[1]);
for (const text of process.argv.slice(4)) {
  try {
    const r = b.raw(process.argv[2], text, JSON.parse(process.argv[3]))[0];
    if (r.sbs) {
      let row = "";
      r.sbs.forEach((w, i) => { row += (i % 2 ? "0" : "1").repeat(w); });
      console.log(row);
    } else {
      const rows = [];
      for (let y = 0; y * r.pixx < r.pixs.length; ++y)
        rows.push(r.pixs.slice(y * r.pixx, (y + 1) * r.pixx).join(""));
      console.log(rows.join("|"));
    }
  } catch (e) {
    console.log("ERR");
  }
}
)";
  std::string command = "node -e " + testing::ShellQuoted(script) + " " +
                        testing::ShellQuoted(dir.string()) + " " + bcid + " " +
                        testing::ShellQuoted(options);
  for (const std::string& t : texts) command += " " + testing::ShellQuoted(t);
  const std::optional<std::string> out = testing::CommandOutput(command + " 2>/dev/null");
  std::vector<std::string> lines;
  if (!out) return lines;
  std::istringstream in(*out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.size() != texts.size()) lines.clear();
  return lines;
}

std::vector<std::string> Split(const std::string& rows) {
  std::vector<std::string> out;
  std::istringstream in(rows);
  for (std::string row; std::getline(in, row, '|');) out.push_back(row);
  return out;
}

// Limited, Expanded, and Expanded Stacked of 2, 4 and 8 segments as bwip-js draws them.
TEST(DataBar, LimitedAndExpandedAsBwipJsDrawsThem) {
  if (!testing::kHaveZbar || !testing::CommandOutput("node --version"))
    GTEST_SKIP() << "node is run as a command";
  const std::vector<std::string> gtins = {"(01)00000000000000", "(01)09501101530003",
                                          "(01)15012345678907", "(01)19999999999991"};
  std::vector<std::string> strings;
  for (const char* typed : kElementStrings)
    if (typed[0] == '(') strings.emplace_back(typed);  // bwip-js reads the round brackets
  const std::vector<std::string> limited = BwipJsRows("databarlimited", "{}", gtins);
  if (limited.empty()) GTEST_SKIP() << "bwip-js non installato (scripts/install-deps.sh)";
  for (std::size_t i = 0; i < gtins.size(); ++i) {
    SCOPED_TRACE(gtins[i]);
    ASSERT_GE(limited[i].size(), 74u);
    EXPECT_EQ(OurRows(Picture(Symbology::DataBarLimited, gtins[i], 1), 74).front(),
              limited[i].substr(0, 74));
  }
  const std::vector<std::string> expanded = BwipJsRows("databarexpanded", "{}", strings);
  ASSERT_EQ(expanded.size(), strings.size());
  for (std::size_t i = 0; i < strings.size(); ++i) {
    SCOPED_TRACE(strings[i]);
    const gfx::Bitmap picture = Picture(Symbology::DataBarExpanded, strings[i], 1);
    const std::size_t width = RowWidth(picture);
    EXPECT_EQ(OurRows(picture, width).front(), expanded[i].substr(0, width));
  }
  for (const int segments : {2, 4, 8}) {
    const std::vector<std::string> stacked = BwipJsRows(
        "databarexpandedstacked", "{\"segments\":" + std::to_string(segments) + "}", strings);
    ASSERT_EQ(stacked.size(), strings.size());
    for (std::size_t i = 0; i < strings.size(); ++i) {
      SCOPED_TRACE(std::to_string(segments) + " segments " + strings[i]);
      Gs1Options options;
      options.Segments = segments;
      Drawing d;
      ASSERT_FALSE(DrawGs1Symbol(Symbology::DataBarExpandedStacked, Settings(1), options,
                                 strings[i], false, &d));
      const gfx::Bitmap picture = RasterizeDrawing(d);
      const std::vector<std::string> theirs = Split(stacked[i]);
      ASSERT_FALSE(theirs.empty());
      const std::size_t width = theirs.front().size();
      std::vector<std::string> ours = OurRows(picture, width);
      ASSERT_GE(ours.size(), theirs.size());
      ours.resize(theirs.size());
      EXPECT_EQ(ours, theirs);
    }
  }
}

TEST(DataBar, LimitedAndExpandedHeightsAreGs1s) {
  // Limited 10X; Expanded 34X; Expanded Stacked 34X rows (three of four segments here) with 3X
  // of separators between them.
  const std::string weighed = "(01)98898765432106(3103)012345(10)ABC123";
  for (const auto& [kind, typed, rows] :
       std::initializer_list<std::tuple<Symbology, std::string, int>>{
           {Symbology::DataBarLimited, "09501101530003", 10},
           {Symbology::DataBarExpanded, weighed, 34},
           {Symbology::DataBarExpandedStacked, weighed, 3 * 34 + 2 * 3}}) {
    const gfx::Bitmap picture = Picture(kind, typed, 1);
    int y = 0;
    for (; y < picture.Height(); ++y) {
      bool ink = false;
      for (int x = 0; x < picture.Width(); ++x) ink = ink || Ink(picture, x, y);
      if (!ink) break;
    }
    EXPECT_EQ(y, rows) << SymbologyName(kind);
  }
}

TEST(DataBar, LimitedAndExpandedRefuseWithTheirReason) {
  const std::tuple<Symbology, const char*, const char*> cases[] = {
      {Symbology::DataBarLimited, "29501101530007",
       "DataBar Limited: porta solo un GTIN-14 di indicatore 0 o 1 (la prima cifra), non 2"},
      {Symbology::DataBarLimited, "(01)09501101530003(10)A",
       "DataBar Limited: porta solo il GTIN (01), senza altri AI"},
      {Symbology::DataBarLimited, "09501101530004",
       "DataBar Limited: cifra di controllo errata: l'ultima cifra dovrebbe essere 3, non 4"},
      {Symbology::DataBarExpanded, "(8010)9501#AB",
       "DataBar Exp.: il carattere «#» non si scrive in GS1 DataBar Expanded"},
      {Symbology::DataBarExpanded,
       "(01)09501101530003(10)abcdefghijklmnopqrst(21)abcdefghijklmnopqrst",
       "DataBar Exp.: troppi dati per GS1 DataBar Expanded: servono 31 caratteri di dati, al "
       "massimo 21"},
      {Symbology::DataBarExpandedStacked, "(01)09501101530004",
       "DataBar Exp.St.: AI (01): cifra di controllo errata: l'ultima cifra dovrebbe essere 3, non "
       "4"},
  };
  for (const auto& [kind, typed, message] : cases) {
    Drawing d;
    const Error error = DrawGs1Symbol(kind, Settings(2), {}, typed, false, &d);
    EXPECT_EQ(error.message(), message) << typed;
  }
  // Indicator 1 is a Limited symbol; a GTIN-13 is indicator 0, the (01) form the same symbol.
  Drawing d;
  EXPECT_FALSE(
      DrawGs1Symbol(Symbology::DataBarLimited, Settings(2), {}, "15012345678907", false, &d));
  EXPECT_EQ(OurRows(Picture(Symbology::DataBarLimited, "9501101530003", 1), 74),
            OurRows(Picture(Symbology::DataBarLimited, "(01)09501101530003", 1), 74));
}

TEST(DataBar, InputRuleRefusesWithItsReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"09501101530004",
       "GS1 DataBar: cifra di controllo errata: l'ultima cifra dovrebbe essere "
       "3, non 4"},
      {"950110153000",
       "GS1 DataBar: servono le 13 cifre di un GTIN-13 o le 14 di un GTIN-14, ce "
       "ne sono 12"},
      {"09501101530A03", "GS1 DataBar: sono ammesse solo cifre, contiene «A»"},
      {"(01)09501101530003(10)AB", "GS1 DataBar: porta solo il GTIN (01), senza altri AI"},
  };
  for (const auto& [typed, message] : cases) {
    Drawing d;
    const Error error = DrawGs1Symbol(Symbology::DataBar, Settings(2), {}, typed, false, &d);
    EXPECT_EQ(error.message(), message) << typed;
  }
  // A GTIN-13 is the GTIN-14 with indicator 0; the (01) form is the same symbol.
  EXPECT_EQ(OurRows(Picture(Symbology::DataBar, "9501101530003", 1), 96),
            OurRows(Picture(Symbology::DataBar, "(01)09501101530003", 1), 96));
}

}  // namespace
}  // namespace codicebarre
