// Every AI of GS1's table: a valid sample of each (with the AIs it requires), drawn as GS1-128
// and GS1 DataMatrix and read back by zxing-cpp as the same element string; then one invalid
// string per rule of the AI, refused naming it. And the Digital Link carried by a DataMatrix.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/gs1_ai.h"
#include "engine/gs1_ai_table.h"
#include "engine/gs1_symbols.h"
#include "engine/raster.h"
#include "tests/support/decode.h"

namespace codicebarre {
namespace {

using gs1::AiRow;
using gs1::AiTable;

struct Piece {
  char set;
  std::size_t min, max;
  bool optional;
  std::string checks;
};

// The test reads the format itself, as a person reads the table.
std::vector<Piece> Pieces(std::string_view format) {
  std::vector<Piece> out;
  std::size_t i = 0;
  while (i < format.size()) {
    std::size_t j = format.find(' ', i);
    if (j == std::string_view::npos) j = format.size();
    std::string item(format.substr(i, j - i));
    i = j + 1;
    Piece p{};
    p.optional = item.front() == '[';
    if (p.optional) item = item.substr(1, item.size() - 2);
    p.set = item[0];
    const std::size_t colon = item.find(':');
    std::string length = item.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
    p.checks = colon == std::string::npos ? "" : item.substr(colon) + ":";
    const bool variable = length.starts_with("..");
    p.max = std::stoul(variable ? length.substr(2) : length);
    p.min = variable ? 1 : p.max;
    out.push_back(p);
  }
  return out;
}

bool Checks(const Piece& p, const std::string& check) {
  return p.checks.find(":" + check + ":") != std::string::npos;
}

int CheckDigit(const std::string& digits) {
  int sum = 0;
  bool three = true;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, three = !three)
    sum += (*it - '0') * (three ? 3 : 1);
  return (10 - sum % 10) % 10;
}

// A valid value of one piece.
std::string Sample(const Piece& p) {
  static const std::map<std::string, std::string> kKnown = {
      {"yymmd0", "271200"},
      {"yymmdd", "280229"},
      {"yyyymmdd", "20240229"},
      {"hhmi", "2359"},
      {"hh", "23"},
      {"mi", "59"},
      {"ss", "59"},
      {"iso3166", "380"},
      {"iso3166999", "999"},
      {"iso4217", "978"},
      {"iso3166alpha2", "IT"},
      {"yesno", "1"},
      {"hyphen", "-"},
      {"zero", "0"},
      {"winding", "9"},
      {"pieceoftotal", "0202"},
      {"mediatype", "80"},
      {"iso5218", "2"},
      {"latitude", "1800000000"},
      {"longitude", "0000000001"},
      {"posinseqslash", "1/2"},
      {"iban", "IT60X0542811101000000123456"},
      {"csumalpha", "1987654Ad4X4bL5ttr2310c2K"},
      {"pcenc", "Via%20Roma"},
      {"importeridx", "_"},
      {"nozeroprefix", "10"},
  };
  for (const auto& [check, value] : kKnown)
    if (Checks(p, check)) return value;
  const std::size_t n = p.min == p.max ? p.max : std::min<std::size_t>(p.max, 6);
  std::string v;
  if (p.set == 'N') {
    for (std::size_t i = 0; i < n; ++i) v += static_cast<char>('1' + i % 9);
    if (Checks(p, "csum")) {
      v.pop_back();
      v += static_cast<char>('0' + CheckDigit(v));
    }
  } else if (p.set == 'X') {
    // The company prefix first where the piece is a key.
    const std::string text = Checks(p, "key") ? "0614141Ab-9" : "Ab/9-%";
    for (std::size_t i = 0; i < n; ++i) v += text[i % text.size()];
  } else if (p.set == 'Y') {
    v = std::string("0614141AB-#/").substr(0, n);
  } else {
    v = std::string("Ab-_9=").substr(0, n);
  }
  return v;
}

std::string SampleOf(const AiRow& row) {
  std::string v;
  for (const Piece& p : Pieces(row.Format)) v += Sample(p);
  return v;
}

const AiRow& RowOf(const std::string& ai) {
  for (const AiRow& row : AiTable()) {
    const std::string first(row.Ais.substr(0, row.Ais.find('-')));
    const std::string last(row.Ais.find('-') == std::string_view::npos
                               ? first
                               : std::string(row.Ais.substr(row.Ais.find('-') + 1)));
    if (ai.size() == first.size() && ai >= first && ai <= last) return row;
  }
  ADD_FAILURE() << "no row for " << ai;
  return AiTable().front();
}

std::string DataOf(const std::string& ai) {
  // A GTIN of indicator 9 (a variable-measure item), which every AI with (01) accepts.
  if (ai == "01") return "95901234123450";
  return SampleOf(RowOf(ai));
}

bool Present(const std::vector<std::string>& ais, const std::string& pattern) {
  for (const std::string& ai : ais) {
    if (ai.size() != pattern.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < ai.size(); ++i)
      if (pattern[i] != 'n' && pattern[i] != ai[i]) same = false;
    if (same) return true;
  }
  return false;
}

std::vector<std::string> Split(std::string_view s, char by) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= s.size() && !s.empty()) {
    std::size_t j = s.find(by, i);
    if (j == std::string_view::npos) j = s.size();
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// The AI with the AIs its requisites name (the first alternative of each group not met, a
// pattern's n as 0), until every requisite of every AI is met.
std::vector<std::string> WithRequisites(const std::string& ai) {
  std::vector<std::string> ais{ai};
  for (std::size_t k = 0; k < ais.size(); ++k) {
    for (const std::string& group : Split(RowOf(ais[k]).Requires, ' ')) {
      bool met = false;
      for (const std::string& alternative : Split(group, ',')) {
        bool all = true;
        for (const std::string& a : Split(alternative, '+')) all = all && Present(ais, a);
        met = met || all;
      }
      if (met) continue;
      for (std::string a : Split(Split(group, ',').front(), '+')) {
        for (char& c : a)
          if (c == 'n') c = '0';
        if (!Present(ais, a)) ais.push_back(a);
      }
    }
  }
  return ais;
}

std::string Bracketed(const std::vector<std::string>& ais,
                      const std::map<std::string, std::string>& data = {}) {
  std::string out;
  for (const std::string& ai : ais)
    out += "(" + ai + ")" + (data.count(ai) ? data.at(ai) : DataOf(ai));
  return out;
}

// The AIs of the table: each single AI, and the first and last of each range.
std::vector<std::string> EveryAi() {
  std::vector<std::string> out;
  for (const AiRow& row : AiTable()) {
    const std::size_t dash = row.Ais.find('-');
    out.emplace_back(row.Ais.substr(0, dash));
    if (dash != std::string_view::npos) out.emplace_back(row.Ais.substr(dash + 1));
  }
  return out;
}

SymbolSettings Settings(bool linear) {
  SymbolSettings s;
  s.Layout = SymbolLayout::Gs1;
  s.Dpi = linear ? 300 : 200;
  s.ModuleWidth = linear ? 3 : 4;
  return s;
}

// What zxing-cpp reads, with its symbology identifier: read again as an element string.
std::optional<std::string> ReadBack(Symbology kind, const std::string& typed,
                                    const Gs1Options& options = {}) {
  Drawing d;
  const Error error =
      DrawGs1Symbol(kind, Settings(kind == Symbology::Gs1_128), options, typed, false, &d);
  EXPECT_FALSE(error) << error.message();
  if (error) return std::nullopt;
  const std::optional<testing::SymbolReading> read = testing::ReadGs1WithZxing(RasterizeDrawing(d));
  if (!read) return std::nullopt;
  if (read->Identifier != "]d2" && read->Identifier != "]C1") return read->Identifier + read->Text;
  gs1::ElementString s;
  const Error again = gs1::ParseElementString(read->Identifier + read->Text, &s);
  EXPECT_FALSE(again) << again.message();
  return gs1::HumanReadable(s);
}

TEST(Gs1Table, EveryAiHasAValidSampleDrawnAndReadBack) {
  std::size_t linear = 0, matrix = 0;
  for (const std::string& ai : EveryAi()) {
    const std::string typed = Bracketed(WithRequisites(ai));
    SCOPED_TRACE(typed);
    gs1::ElementString s;
    const Error error = gs1::ParseElementString(typed, &s);
    ASSERT_FALSE(error) << error.message();
    ASSERT_EQ(gs1::HumanReadable(s), typed);
    if (!testing::kHaveZxing) continue;
    EXPECT_EQ(ReadBack(Symbology::Gs1DataMatrix, typed), typed);
    ++matrix;
    if (gs1::DataCharacters(s) <= kGs1_128MaxDataCharacters) {
      EXPECT_EQ(ReadBack(Symbology::Gs1_128, typed), typed);
      ++linear;
    }
  }
  // Every AI in DataMatrix; in GS1-128 all but those whose sample is over 48 characters.
  if (testing::kHaveZxing) {
    EXPECT_EQ(matrix, EveryAi().size());
    EXPECT_GT(linear, EveryAi().size() * 3 / 4);
  }
}

// A wrong value for each check of a piece.
std::map<std::string, std::string> kWrong = {
    {"yymmd0", "271301"},
    {"yymmdd", "271200"},
    {"yyyymmdd", "20230229"},
    {"hhmi", "2400"},
    {"hh", "24"},
    {"mi", "60"},
    {"ss", "60"},
    {"iso3166", "000"},
    {"iso3166999", "998"},
    {"iso4217", "000"},
    {"iso3166alpha2", "XX"},
    {"yesno", "2"},
    {"hyphen", "+"},
    {"zero", "1"},
    {"winding", "2"},
    {"pieceoftotal", "0301"},
    {"mediatype", "50"},
    {"iso5218", "3"},
    {"latitude", "1800000001"},
    {"longitude", "3600000001"},
    {"posinseqslash", "2/1"},
    {"iban", "IT61X0542811101000000123456"},
    {"csumalpha", "1987654Ad4X4bL5ttr2310c2L"},
    {"pcenc", "Via%2GRoma"},
    {"importeridx", "!"},
    {"nozeroprefix", "01"},
    {"nonzero", ""},
    {"key", ""},
    {"csum", ""},
};

void ExpectRefused(const std::string& typed, const std::string& ai, const char* rule) {
  SCOPED_TRACE(std::string(rule) + ": " + typed);
  gs1::ElementString s;
  const Error error = gs1::ParseElementString(typed, &s);
  ASSERT_TRUE(error);
  EXPECT_NE(error.message().find("(" + ai + ")"), std::string::npos) << error.message();
}

TEST(Gs1Table, EveryRuleOfEveryAiRefusesItsFault) {
  std::size_t refusals = 0;
  for (const std::string& ai : EveryAi()) {
    const AiRow& row = RowOf(ai);
    const std::vector<std::string> ais = WithRequisites(ai);
    const std::vector<Piece> pieces = Pieces(row.Format);
    // A character outside the first piece's set, and one character too many.
    std::string data = DataOf(ai);
    std::string bad = data;
    bad[0] = pieces[0].set == 'N' ? 'A' : pieces[0].set == 'X' ? ' ' : '~';
    ExpectRefused(Bracketed(ais, {{ai, bad}}), ai, "set");
    std::size_t most = 0;
    for (const Piece& p : pieces) most += p.max;
    ExpectRefused(Bracketed(ais, {{ai, data + std::string(most + 1 - data.size(), '1')}}), ai,
                  "length");
    refusals += 2;
    // Each check of each piece.
    std::size_t at = 0;
    for (const Piece& p : pieces) {
      const std::string value = Sample(p);
      for (const auto& [check, wrong] : kWrong) {
        if (!Checks(p, check)) continue;
        std::string w = wrong;
        if (check == "csum") {
          w = value;
          w.back() = static_cast<char>('0' + (w.back() - '0' + 1) % 10);
        } else if (check == "nonzero") {
          w = std::string(value.size(), '0');
        } else if (check == "key") {
          if (p.set == 'N') continue;  // digits: the prefix is always digits
          w = "06A" + value.substr(3);
        }
        const std::string changed = data.substr(0, at) + w + data.substr(at + value.size());
        ExpectRefused(Bracketed(ais, {{ai, changed}}), ai, check.c_str());
        ++refusals;
      }
      at += value.size();
    }
    // Alone, without the AIs it requires.
    if (!row.Requires.empty()) {
      ExpectRefused("(" + ai + ")" + data, ai, "requires");
      ++refusals;
    }
    // With each AI it excludes.
    for (std::string excluded : Split(row.Excludes, ',')) {
      for (std::size_t i = 0; i < excluded.size(); ++i)
        if (excluded[i] == 'n') excluded[i] = ai[i] == '0' ? '1' : '0';
      if (RowOf(excluded).Ais.empty()) continue;
      std::vector<std::string> both = ais;
      if (std::find(both.begin(), both.end(), excluded) == both.end()) both.push_back(excluded);
      ExpectRefused(Bracketed(both), ai, "excludes");
      ++refusals;
    }
  }
  EXPECT_GT(refusals, 3 * EveryAi().size());
}

TEST(Gs1Table, ADataMatrixCarriesTheDigitalLinkWithoutTheGs1Flag) {
  if (!testing::kHaveZxing) GTEST_SKIP() << "zxing-cpp is not in this build";
  Gs1Options dl;
  dl.Content = Gs1Content2D::DigitalLink;
  const char* uri = "https://example.com/dl/01/95901234123450/10/L1?3103=001250&3922=1234";
  // Typed as the URI or as its element string: the same URI, with the typed domain kept.
  EXPECT_EQ(ReadBack(Symbology::Gs1DataMatrix, uri, dl), std::string("]d1") + uri);
  Gs1Options example = dl;
  example.Resolver = "https://example.com/dl";
  EXPECT_EQ(
      ReadBack(Symbology::Gs1DataMatrix, "(01)95901234123450(10)L1(3103)001250(3922)1234", example),
      std::string("]d1") + uri);
  // The default: the element string after FNC1, from the URI typed.
  EXPECT_EQ(ReadBack(Symbology::Gs1DataMatrix, uri),
            "(01)95901234123450(10)L1(3103)001250(3922)1234");
  EXPECT_EQ(ReadBack(Symbology::Gs1_128, uri), "(01)95901234123450(10)L1(3103)001250(3922)1234");
  EXPECT_EQ(ReadBack(Symbology::Gs1Qr, uri), std::string("]Q1") + uri);
  // A QR Code with the element string after FNC1 is refused: libqrencode cannot write it.
  Gs1Options ai;
  ai.Content = Gs1Content2D::ElementString;
  Drawing d;
  const Error error =
      DrawGs1Symbol(Symbology::Gs1Qr, Settings(false), ai, "5901234123457", false, &d);
  ASSERT_TRUE(error);
  EXPECT_NE(error.message().find("FNC1 in prima posizione"), std::string::npos);
}

}  // namespace
}  // namespace codicebarre
