// bwip-js (BWIPP in JavaScript, pinned 4.11.4, installed by scripts/install-deps.sh into
// ~/.cache/codicebarre/bwip-js) as a black-box oracle of the GS1 rules and of the modules: on a few
// element strings it must refuse what our AI table refuses (requisites, invalid pairs, check
// digits) and accept what it accepts, and its GS1 DataMatrix and GS1-128 must be ours module for
// module. Skipped where node or bwip-js is not installed (and on Windows, where no command runs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/code128.h"
#include "engine/gs1_symbols.h"
#include "engine/module_matrix.h"
#include "tests/support/command.h"

namespace codicebarre {
namespace {

using testing::CommandOutput;
using testing::ShellQuoted;

std::filesystem::path BwipJs() {
  // Where scripts/install-deps.sh puts it: the user's cache folder.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  if ((!cache || !*cache) && !home) return {};
  const std::filesystem::path dir =
      (cache && *cache ? std::filesystem::path(cache) : std::filesystem::path(home) / ".cache") /
      "codicebarre/bwip-js/node_modules/bwip-js";
  std::error_code ec;
  return std::filesystem::exists(dir / "package.json", ec) ? dir : std::filesystem::path();
}

// One line per element string: "ERR message", or "OK" then, for gs1datamatrix, the width, the
// height and the modules row by row ('1' dark), for gs1-128 the bar and space widths.
constexpr const char* kScript = R"(
const b = require(process.argv[1]);
const bcid = process.argv[2];
for (const text of process.argv.slice(3)) {
  try {
    const r = b.raw(bcid, text, {})[0];
    if (r.pixs) console.log("OK " + r.pixx + " " + r.pixy + " " + r.pixs.join(""));
    else console.log("OK " + r.sbs.join(","));
  } catch (e) {
    console.log("ERR " + String(e.message || e).replace(/\n/g, " "));
  }
}
)";

// bwip-js's answer for each text, in order; empty when it could not be run.
std::vector<std::string> AskBwipJs(const std::string& bcid, const std::vector<std::string>& texts) {
  const std::filesystem::path dir = BwipJs();
  if (dir.empty()) return {};
  std::string command = "node -e " + ShellQuoted(kScript) + " " + ShellQuoted(dir) + " " + bcid;
  for (const std::string& t : texts) command += " " + ShellQuoted(t);
  const std::optional<std::string> out = CommandOutput(command + " 2>/dev/null");
  if (!out) return {};
  std::vector<std::string> lines;
  std::istringstream in(*out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines.size() == texts.size() ? lines : std::vector<std::string>{};
}

#define SKIP_WITHOUT_BWIPJS()                                                    \
  if (BwipJs().empty() || !CommandOutput("node --version"))                      \
  GTEST_SKIP() << "bwip-js non installato (scripts/install-deps.sh lo mette in " \
                  "~/.cache/codicebarre/bwip-js)"

// The rules: each string is refused by both or accepted by both. The refusals are one of each
// kind of rule the table has: a requisite missing, a requisite of an AI that another requires,
// an invalid pair, a check digit, a price without a measure.
TEST(BwipJsOracle, RefusesWhatOurTableRefuses) {
  SKIP_WITHOUT_BWIPJS();
  const std::pair<const char*, bool> cases[] = {
      {"(01)09501101530003(17)270101(10)AB12", true},
      {"(01)99501101530006(3922)1234(3103)001250", true},
      {"(01)09501101530003(8200)https://example.com/p", true},
      {"(00)095011015300000003(02)09501101530003(37)12", true},
      {"(02)09501101530003", false},                         // (02) requires (37)
      {"(02)09501101530003(37)10", false},                   // (37) requires (00)
      {"(01)09501101530003(02)09501101530003(37)5", false},  // (01) and (02) excluded
      {"(01)09501101530003(21)ABC(235)X", false},            // (21) and (235) excluded
      {"(8200)https://example.com/p", false},                // (8200) requires (01)
      {"(01)99501101530007(3103)001250", false},             // the GTIN's check digit
      {"(01)99501101530006(3922)1234", false},               // a price requires a measure
  };
  std::vector<std::string> texts;
  for (const auto& [text, valid] : cases) texts.emplace_back(text);
  const std::vector<std::string> answers = AskBwipJs("gs1datamatrix", texts);
  ASSERT_EQ(answers.size(), texts.size()) << "bwip-js non risponde";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i] + " | bwip-js: " + answers[i]);
    Gs1Content content;
    const Error ours = ReadElementStringContent(texts[i], {}, &content);
    EXPECT_EQ(!ours, cases[i].second) << ours.message();
    EXPECT_EQ(answers[i].starts_with("OK"), cases[i].second);
  }
}

std::vector<std::string> ModuleSamples() {
  return {
      "(01)09501101530003(17)270101",
      "(01)09501101530003(17)270101(10)AB12",
      "(01)99501101530006(3922)1234(3103)001250",
      "(00)095011015300000003(02)09501101530003(37)12",
      "(01)09501101530003(21)12345678(91)xyz",
  };
}

TEST(BwipJsOracle, GS1DataMatrixModulesAreBwipJss) {
  SKIP_WITHOUT_BWIPJS();
  if (!HaveDataMatrix()) GTEST_SKIP() << "DataMatrix non disponibile";
  const std::vector<std::string> texts = ModuleSamples();
  const std::vector<std::string> answers = AskBwipJs("gs1datamatrix", texts);
  ASSERT_EQ(answers.size(), texts.size()) << "bwip-js non risponde";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    Gs1Content content;
    ASSERT_FALSE(ReadElementStringContent(texts[i], {}, &content));
    ModuleMatrix m;
    ASSERT_FALSE(EncodeGs1DataMatrix(content.Encoded, &m));
    std::string ours = "OK " + std::to_string(m.Width) + " " + std::to_string(m.Height) + " ";
    for (std::uint8_t dark : m.Dark) ours += dark ? '1' : '0';
    EXPECT_EQ(ours, answers[i]);
  }
}

// The six widths of each symbol character, the stop's seven last.
std::vector<std::string> Characters(const std::string& widths) {
  std::vector<std::string> out;
  std::istringstream in(widths);
  std::string character;
  int n = 0;
  for (std::string w; std::getline(in, w, ',');) {
    character += w;
    if (++n % 6 == 0) out.push_back(std::exchange(character, ""));
  }
  if (!character.empty()) out.back() += character;
  return out;
}

std::string PatternOf(int value) {
  std::string s;
  const std::vector<int> w = code128::Widths(std::vector<int>{value, 106});
  for (std::size_t i = 0; i < 6; ++i) s += std::to_string(w[i]);
  return s;
}

// Code 128's shortest symbol is not always one: capitals and digits fit code set A and B
// alike, and bwip-js latches to B where we latch to A. Such a symbol must be ours but for that
// latch (and so the check character); every other must be ours exactly.
TEST(BwipJsOracle, GS1_128WidthsAreBwipJss) {
  SKIP_WITHOUT_BWIPJS();
  const std::vector<std::string> texts = ModuleSamples();
  const std::vector<std::string> answers = AskBwipJs("gs1-128", texts);
  ASSERT_EQ(answers.size(), texts.size()) << "bwip-js non risponde";
  const std::string latchA = PatternOf(101), latchB = PatternOf(100);
  int ties = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    Gs1Content content;
    ASSERT_FALSE(ReadGs1_128Content(texts[i], {}, &content));
    std::vector<int> input{code128::kFnc1};
    for (char ch : content.Encoded)
      input.push_back(ch == gs1::kGroupSeparator ? code128::kFnc1 : static_cast<unsigned char>(ch));
    std::string ours;
    for (int w : code128::Widths(code128::Codewords(input)))
      ours += (ours.empty() ? "" : ",") + std::to_string(w);
    ASSERT_TRUE(answers[i].starts_with("OK ")) << answers[i];
    const std::string theirs = answers[i].substr(3);
    if (ours == theirs) continue;
    const std::vector<std::string> a = Characters(ours), b = Characters(theirs);
    ASSERT_EQ(a.size(), b.size()) << "bwip-js: " << theirs << "\nnostro:  " << ours;
    ++ties;
    for (std::size_t k = 0; k + 2 < a.size(); ++k)
      if (a[k] != b[k]) {
        EXPECT_TRUE(a[k] == latchA && b[k] == latchB) << "carattere " << k;
      }
  }
  EXPECT_EQ(ties, 1);  // (10)AB12: the numeric strings and the lower case are one symbol each
}

}  // namespace
}  // namespace codicebarre
