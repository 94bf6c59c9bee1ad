// The real codicebarre-cli, run as a separate process: what it writes, prints and returns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/render.h"
#include "graphics/bmp.h"
#include "tests/cli/run_process.h"
#include "tests/support/decode.h"
#include "tests/support/picture.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

using testing::EnginePicture;

std::string EngineBmp(const std::string& code, int height = 240, int module = 6) {
  const std::vector<std::uint8_t> bytes = gfx::EncodeBmp(EnginePicture(code, height, module));
  return {bytes.begin(), bytes.end()};
}

// Valid EAN-13 numbers, all different.
std::vector<std::string> Ean13Codes(int n) {
  std::vector<std::string> codes;
  for (int i = 0; i < n; ++i) {
    std::string base = "200" + std::to_string(1'000'000'000 + i * 37).substr(1);
    int sum = 0;
    for (int k = 0; k < 12; ++k) sum += (base[11 - k] - '0') * (k % 2 == 0 ? 3 : 1);
    codes.push_back(base + static_cast<char>('0' + (10 - sum % 10) % 10));
  }
  return codes;
}

// Files below the folder, by relative name.
std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), dir).generic_string());
  return names;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("cb-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path WriteList(const std::string& text, const std::string& name = "list.txt") {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }

  fs::path dir_;
};

TEST_F(Cli, OneCodeAsBmpIsTheEnginePictureByteForByte) {
  const fs::path file = dir_ / "a.bmp";
  const auto r = RunCli({"--output", file.string(), "4006381333931"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Dimensioni: 644x252\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Slurp(file), EngineBmp("4006381333931"));
  const auto picture = testing::ReadImageWithStb(file);
  ASSERT_TRUE(picture);
  EXPECT_EQ(testing::DecodeWithZxing(*picture), "4006381333931");
}

TEST_F(Cli, OneCodeAsPngHoldsTheEnginePixels) {
  for (const auto& [args, name] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--module", "3", "--height", "120"}, "b.png"},
           {{"--module", "3", "--height", "120", "--format", "png"}, "b.img"}}) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--output", (dir_ / name).string(), "--", "96385074"});
    const auto r = RunCli(all);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Dimensioni: 233x132\n");
    const std::string bytes = Slurp(dir_ / name);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(bytes[25], 0);  // grayscale
    const auto picture = testing::ReadImageWithStb(dir_ / name);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(*picture == EnginePicture("96385074", 120, 3));
    EXPECT_EQ(testing::DecodeWithZxing(*picture), "96385074");
  }
}

TEST_F(Cli, FirstVersionPromisesHold) {
  auto r = RunCli({"--pattern", "21000249"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{"10100100110011001000110100011010101011100101101100101110011"
                                      "101001010000000000000",
                                      "Dimensioni: 434x252"}));
  EXPECT_TRUE(FilesIn(dir_ / "out").empty());

  r = RunCli({"--pattern", "--quiet", "--", "-1234567890128"});  // 14 characters: EAN-13
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Lines(r.out).size(), 1u);
  EXPECT_EQ(Lines(r.out)[0].size(), 95u);

  r = RunCli({"--output", (dir_ / "empty.bmp").string(), "--", ""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Dimensioni: 434x252\n");
  EXPECT_EQ(Slurp(dir_ / "empty.bmp"), EngineBmp(""));

  r = RunCli({"--quiet", "--output", (dir_ / "q.bmp").string(), "21000249"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fs::exists(dir_ / "q.bmp"));

  r = RunCli({"--module", "400", "4006381333931"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Lines(r.err).size(), 1u);
  EXPECT_NE(r.err.find("Immagine troppo grande"), std::string::npos) << r.err;

  EXPECT_EQ(RunCli({"--help"}).status, 0);
  EXPECT_NE(RunCli({"--help"}).out.find("--batch"), std::string::npos);
  EXPECT_EQ(RunCli({"--version"}).out, "codicebarre-cli 1.0.0\n");
}

TEST_F(Cli, BadUsageIsOneLineAndStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus", "1"},
      {"--height"},
      {"--height", "alto", "1"},
      {"--module", "6.5", "1"},
      {"--jobs", "0", "1"},
      {"--format", "gif", "1"},
      {"--output", "a.bmp", "1", "2"},
      {"--output", "a.bmp", "--out-dir", "d", "1"},
      {"--batch", "l.txt", "1"},
      {"--quiet=yes", "1"},
      {},
      {"--quiet"},
  };
  for (const auto& args : cases) {
    const auto r = RunCli(args);
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(Lines(r.err).size(), 1u) << shown << r.err;
    EXPECT_EQ(r.err.rfind("codicebarre-cli: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(Cli, BatchKeepsListOrderNamesAndRefusals) {
  fs::create_directories(dir_ / "out" / "sub");
  std::ofstream(dir_ / "out" / "regular") << "x";
  const fs::path list = WriteList(
      "4006381333931\r\n"                // 1
      "\r\n"                             // 2: blank
      "4006381333931\n"                  // 3: same code, counter
      "96385074;etichetta.png\n"         // 4: named, PNG by its extension
      "21000249,../fuori.bmp\n"          // 5: would leave the folder
      "21000249;/tmp/assoluto.bmp\n"     // 6: absolute
      "1234567890128;sub/dentro\n"       // 7: subfolder, extension added
      "036000291452;regular/x.bmp\n"     // 8: a folder that is a file
      "12/34\n"                          // 9: unsafe character in the default name
      "1234567890128;ETICHETTA.PNG\n");  // 10: same name as line 4 but for the case
  const auto r =
      RunCli({"--batch", list.string(), "--out-dir", (dir_ / "out").string(), "--jobs", "3"});
  EXPECT_EQ(r.status, 1);
  const std::string out = (dir_ / "out").string() + "/";
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                              "riga 1: " + out + "4006381333931.bmp",
                              "riga 3: " + out + "4006381333931-2.bmp",
                              "riga 4: " + out + "etichetta.png",
                              "riga 7: " + out + "sub/dentro.bmp",
                              "riga 9: " + out + "12_34.bmp",
                              "riga 10: " + out + "ETICHETTA-2.PNG",
                          }));
  const auto err = Lines(r.err);
  ASSERT_EQ(err.size(), 4u) << r.err;
  EXPECT_EQ(
      err[0].rfind("codicebarre-cli: riga 5 (\"21000249\"): nome di file \"../fuori.bmp\"", 0), 0u)
      << err[0];
  EXPECT_EQ(err[1].rfind("codicebarre-cli: riga 6 (\"21000249\"): ", 0), 0u) << err[1];
  EXPECT_EQ(err[2].rfind("codicebarre-cli: riga 8 (\"036000291452\"): impossibile scrivere", 0), 0u)
      << err[2];
  EXPECT_EQ(err[3], "6 file scritti, 3 non riusciti");
  EXPECT_FALSE(fs::exists(dir_ / "fuori.bmp"));
  EXPECT_FALSE(fs::exists("/tmp/assoluto.bmp"));
  EXPECT_EQ(FilesIn(dir_ / "out"),
            (std::set<std::string>{"4006381333931.bmp", "4006381333931-2.bmp", "etichetta.png",
                                   "sub/dentro.bmp", "12_34.bmp", "ETICHETTA-2.PNG", "regular"}));
  EXPECT_EQ(Slurp(dir_ / "out" / "4006381333931-2.bmp"), EngineBmp("4006381333931"));
  const auto png = testing::ReadImageWithStb(dir_ / "out" / "etichetta.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(testing::DecodeWithZxing(*png), "96385074");
}

TEST_F(Cli, CodesOnTheCommandLineAndFromStandardInput) {
  auto r = RunCli({"--out-dir", (dir_ / "out").string(), "--format", "png", "--", "21000249", "-5",
                   "21000249"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out).size(), 3u);
  EXPECT_EQ(Lines(r.out)[1], "codice 2: " + (dir_ / "out" / "-5.png").string());
  EXPECT_EQ(r.err, "3 file scritti, 0 non riusciti\n");
  EXPECT_EQ(FilesIn(dir_ / "out"),
            (std::set<std::string>{"21000249.png", "-5.png", "21000249-2.png"}));

  const fs::path list = WriteList("96385074\n 21000249\n");
  r = RunCli({"--quiet", "--batch", "-", "--out-dir", (dir_ / "in").string()}, list);
  EXPECT_EQ(r.status, 1);  // the folder is missing
  EXPECT_EQ(Lines(r.err).size(), 1u);
  EXPECT_NE(r.err.find("inesistente"), std::string::npos);
  fs::create_directories(dir_ / "in");
  r = RunCli({"--quiet", "--batch", "-", "--out-dir", (dir_ / "in").string()}, list);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(FilesIn(dir_ / "in"), (std::set<std::string>{"96385074.bmp", " 21000249.bmp"}));
  EXPECT_EQ(Slurp(dir_ / "in" / " 21000249.bmp"), EngineBmp(" 21000249"));

  r = RunCli({"--pattern", "--batch", "-"}, list);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(Lines(r.out).size(), 2u);
  EXPECT_EQ(Lines(r.out)[0].size(), 80u);
  EXPECT_EQ(Lines(r.out)[1].size(), 95u);
}

TEST_F(Cli, UnreadableListsAndUnwritableFolders) {
  std::ofstream(dir_ / "file") << "x";
  auto r = RunCli({"--batch", (dir_ / "missing.txt").string(), "--out-dir", dir_.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Lines(r.err).size(), 1u);
  EXPECT_NE(r.err.find("impossibile leggere l'elenco"), std::string::npos) << r.err;

  r = RunCli({"--batch", (dir_ / "out").string(), "--out-dir", dir_.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("impossibile leggere l'elenco"), std::string::npos) << r.err;

  // Root writes anywhere, so the unwritable folder is one below a regular file.
  const fs::path list = WriteList("96385074\n21000249\n");
  r = RunCli({"--batch", list.string(), "--out-dir", (dir_ / "file" / "sub").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;

  r = RunCli({"--output", (dir_ / "file" / "x.bmp").string(), "96385074"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("impossibile scrivere"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(dir_ / "file"), "x");
}

TEST_F(Cli, RefusedSizesFailOnlyTheirLines) {
  // Module 400: an EAN-8 picture fits, an EAN-13 one is wider than allowed.
  const fs::path list = WriteList("96385074\n4006381333931\n21000249\n");
  const auto r = RunCli({"--batch", list.string(), "--out-dir", (dir_ / "out").string(), "--module",
                         "400", "--height", "31", "--quiet"});
  EXPECT_EQ(r.status, 1);
  const auto err = Lines(r.err);
  ASSERT_EQ(err.size(), 2u) << r.err;
  EXPECT_EQ(err[0].rfind("codicebarre-cli: riga 2 (\"4006381333931\"): Immagine troppo grande", 0),
            0u)
      << err[0];
  EXPECT_EQ(err[1], "2 file scritti, 1 non riusciti");
  EXPECT_EQ(FilesIn(dir_ / "out"), (std::set<std::string>{"96385074.bmp", "21000249.bmp"}));
}

TEST_F(Cli, CheckVerifyRefusesWrongNumbersAndWritesNothingForThem) {
  const fs::path list = WriteList("4006381333931\n4006381333932\n96385079\n123\n036000291452\n");
  auto r = RunCli(
      {"--batch", list.string(), "--out-dir", (dir_ / "out").string(), "--verify", "--quiet"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Lines(r.err),
            (std::vector<std::string>{
                "codicebarre-cli: riga 2 (\"4006381333932\"): verifica: EAN-13 con cifra di "
                "controllo errata: dovrebbe essere 1, non 2",
                "codicebarre-cli: riga 3 (\"96385079\"): verifica: EAN-8 con cifra di controllo "
                "errata: dovrebbe essere 4, non 9",
                "codicebarre-cli: riga 4 (\"123\"): verifica: non è un EAN-13, UPC-A o EAN-8: "
                "servono 13, 12 o 8 cifre (sono 3 caratteri)",
                "2 file scritti, 3 non riusciti, 3 codici non validi"}));
  EXPECT_EQ(FilesIn(dir_ / "out"),
            (std::set<std::string>{"4006381333931.bmp", "036000291452.bmp"}));

  // --verify is the old spelling of --check verify.
  for (const char* spelling : {"--verify", "--check=verify"}) {
    r = RunCli({spelling, "--pattern", "4006381333931"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = RunCli({spelling, "--output", (dir_ / "bad.bmp").string(), "036000291450"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("dovrebbe essere 2, non 0"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "bad.bmp"));
  }
}

TEST_F(Cli, CheckAddAppendsTheDigitAndVerifiesCompleteNumbers) {
  struct Case {
    const char* typed;
    const char* drawn;  // nullptr: refused
  } cases[] = {
      {"400638133393", "4006381333931"},   // 12 digits under add: EAN-13 without its digit
      {"03600029145", "036000291452"},     // 11: UPC-A
      {"9638507", "96385074"},             // 7: EAN-8
      {"4006381333931", "4006381333931"},  // complete numbers are verified
      {"96385074", "96385074"},
      {"4006381333932", nullptr},
      {"96385079", nullptr},
      {"12345", nullptr},
      {"40063813339a", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const fs::path out = dir_ / (std::string(c.typed) + ".bmp");
    const auto r = RunCli({"--check", "add", "--output", out.string(), c.typed});
    if (!c.drawn) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
      EXPECT_FALSE(fs::exists(out));
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slurp(out), EngineBmp(c.drawn));
    const auto picture = testing::ReadImageWithStb(out);
    ASSERT_TRUE(picture);
    const auto decoded = testing::DecodeWithZxing(*picture);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(testing::SameNumber(*decoded, c.drawn)) << *decoded;
  }
  auto r = RunCli({"--check", "add", "--pattern", "400638133393"});
  EXPECT_EQ(r.out.substr(0, 95), RunCli({"--pattern", "4006381333931"}).out.substr(0, 95));
}

TEST_F(Cli, TwoThousandCodesOnTwoThreadsGiveTheSameFilesAsOnOne) {
  std::string text;
  const std::vector<std::string> codes = Ean13Codes(1990);
  for (const std::string& c : codes) text += c + "\n";
  for (int i = 0; i < 10; ++i) text += codes[static_cast<std::size_t>(i) * 3] + "\n";  // repeats
  const fs::path list = WriteList(text);
  std::vector<std::string> outputs;
  for (const char* jobs : {"1", "2"}) {
    const fs::path out = dir_ / (std::string("jobs") + jobs);
    fs::create_directories(out);
    const auto r = RunCli({"--batch", list.string(), "--out-dir", out.string(), "--jobs", jobs,
                           "--module", "1", "--height", "40"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "2000 file scritti, 0 non riusciti\n");  // and no progress on a pipe
    std::string out_text = r.out;
    for (std::size_t p; (p = out_text.find(out.string())) != std::string::npos;)
      out_text.replace(p, out.string().size(), "DIR");
    outputs.push_back(out_text);
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_EQ(Lines(outputs[0]).back(), "riga 2000: DIR/" + codes[27] + "-2.bmp");
  const auto one = FilesIn(dir_ / "jobs1");
  ASSERT_EQ(one.size(), 2000u);
  ASSERT_EQ(FilesIn(dir_ / "jobs2"), one);  // no temporary left behind either
  for (const std::string& name : one)
    ASSERT_EQ(Slurp(dir_ / "jobs1" / name), Slurp(dir_ / "jobs2" / name)) << name;
  const auto picture = testing::ReadImageWithStb(dir_ / "jobs2" / (codes[1234] + ".bmp"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(Slurp(dir_ / "jobs2" / (codes[1234] + ".bmp")), EngineBmp(codes[1234], 40, 1));
}

}  // namespace
}  // namespace codicebarre
