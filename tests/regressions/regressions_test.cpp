// Every reproducer a fuzzer left (tests/regressions/<target>/) and every seed of its corpus
// (fuzz/corpus/<target>/) goes through the fuzz target's own entry: a property it reports
// broken fails here, a crash or sanitizer report ends the test binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/entries.h"

#ifdef CODICEBARRE_FUZZ_RICHTEXT
#include <QGuiApplication>
#endif

namespace codicebarre::fuzz {
namespace {

namespace fs = std::filesystem;

struct Case {
  std::string target;  // the fuzz target's name, which is also its folder's
  fs::path file;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.file;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const char* base : {CODICEBARRE_REGRESSIONS_DIR, CODICEBARRE_CORPUS_DIR}) {
    for (const char* target : {"fuzz_render", "fuzz_filenames", "fuzz_richtext"}) {
      const fs::path folder = fs::path(base) / target;
      if (!fs::is_directory(folder)) continue;
      std::vector<fs::path> files;
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& file : files) cases.push_back({target, file});
    }
  }
  return cases;
}

std::vector<std::uint8_t> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Replay : public testing::TestWithParam<Case> {};

TEST_P(Replay, PropertiesHold) {
  const Case& c = GetParam();
  ASSERT_TRUE(fs::is_regular_file(c.file)) << c.file;
  const std::vector<std::uint8_t> bytes = ReadAll(c.file);
  std::string broken;
  if (c.target == "fuzz_render") {
    broken = RenderEntry(bytes);
  } else if (c.target == "fuzz_filenames") {
    broken = FileNamesEntry(bytes);
  } else {
#ifdef CODICEBARRE_FUZZ_RICHTEXT
    broken = RichTextEntry(bytes);
#else
    GTEST_SKIP() << "rich-text reader not built";
#endif
  }
  EXPECT_EQ(broken, "") << c.file;
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  const bool found =
      info.param.file.parent_path().parent_path() == fs::path(CODICEBARRE_REGRESSIONS_DIR);
  std::string name =
      (found ? "found_" : "seed_") + info.param.target + "_" + info.param.file.filename().string();
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Replay, testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace codicebarre::fuzz

int main(int argc, char** argv) {
#ifdef CODICEBARRE_FUZZ_RICHTEXT
  // Fonts and layout need a GUI application, also while ctest lists the cases with no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
