// The reusable pieces of the batch tool: list reading, file names, check digits, the picture
// files it writes and the order in which the runner reports.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/batch.h"
#include "cli/list.h"
#include "cli/naming.h"
#include "cli/progress.h"
#include "cli/row_rule.h"
#include "cli/text.h"
#include "output/file.h"
#include "tests/support/decode.h"
#include "tests/support/picture.h"

namespace codicebarre::cli {
namespace {

std::vector<ListLine> ReadAll(const std::string& text) {
  std::istringstream in(text);
  ListReader reader(in);
  std::vector<ListLine> lines;
  ListLine line;
  while (reader.Next(&line)) lines.push_back(line);
  EXPECT_FALSE(reader.ReadError()) << reader.ReadError().message();
  return lines;
}

TEST(ListReader, SkipsBlankLinesAndTrimsCodes) {
  const auto lines = ReadAll(
      "\xEF\xBB\xBF"
      "4006381333931\r\n"
      "\n"
      "  \t \r\n"
      " 21000249 \n"
      "123;nome.png\r\n"
      "456;  altro nome \n"
      "789;\n"
      "12;\"a;b,c.bmp\"\n"
      ";solo-nome\n"
      "ultima senza a capo");
  struct Want {
    std::size_t number;
    std::string code, name, error;
    std::vector<std::string> warnings;
  };
  const std::vector<Want> want = {
      {1, "4006381333931", "", "", {}}, {4, "21000249", "", "", {"spazi tolti intorno al codice"}},
      {5, "123", "nome.png", "", {}},   {6, "456", "altro nome", "", {}},
      {7, "789", "", "", {}},           {8, "12", "a;b,c.bmp", "", {}},
      {9, "", "", "codice vuoto", {}},  {10, "ultima senza a capo", "", "", {}}};
  ASSERT_EQ(lines.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].number, want[i].number);
    EXPECT_EQ(lines[i].code, want[i].code);
    EXPECT_EQ(lines[i].name, want[i].name);
    EXPECT_EQ(lines[i].error, want[i].error);
    EXPECT_EQ(lines[i].warnings, want[i].warnings);
  }
}

TEST(ListReader, RefusesAnOverlongLineAndGoesOn) {
  const std::string huge(200'000, '7');
  const auto lines = ReadAll("1\n" + huge + "\r\n2\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].code, "1");
  EXPECT_EQ(lines[1].number, 2u);
  EXPECT_NE(lines[1].error, "");
  EXPECT_EQ(lines[1].code, "");
  EXPECT_EQ(lines[2].code, "2");
  EXPECT_EQ(lines[2].number, 3u);

  std::istringstream in("1\n\n" + huge + "\n2\n");
  EXPECT_EQ(CountListLines(in), 3u);
}

// The list window checks a long list on a worker thread while its own thread reads the same
// sheet: the reader and the row rule share nothing that one thread changes under another (run
// under ThreadSanitizer with the cli tests), and every thread gets the rows one thread gets.
TEST(ListReader, RowsAreCheckedAlikeOnSeveralThreads) {
  auto sheet = std::make_shared<lists::Sheet>();
  const char* codes[] = {"5901234123457", "96385074",         "036000291452",    "80A12",
                         "4006381333932", "9788804500001+12", " 8001234567897 ", ""};
  for (std::size_t i = 0; i < 400; ++i) {
    lists::SheetRow row;
    row.number = i + 1;
    lists::Cell code;
    code.text = codes[i % std::size(codes)];
    row.cells.push_back(code);
    lists::Cell name;
    name.text = "Prodotto " + std::to_string(i);
    row.cells.push_back(name);
    sheet->rows.push_back(std::move(row));
  }
  auto check = [sheet] {
    std::vector<std::string> said;
    ListReader reader(sheet, ListLayout{});
    ListLine line;
    while (reader.Next(&line)) {
      const RowSymbol symbol = RowToSymbol(line, CheckMode::Warn, std::nullopt, RowUse::Labels);
      said.push_back(line.name + "|" + symbol.checked.code + "|" + symbol.checked.error.message() +
                     "|" + symbol.checked.warning);
      line = ListLine();
    }
    return said;
  };
  const std::vector<std::string> alone = check();
  ASSERT_EQ(alone.size(), 400u);  // an empty code cell beside a name is a row, refused
  EXPECT_NE(alone[3].find("|Non"), std::string::npos) << alone[3];
  EXPECT_NE(alone[7].find("codice vuoto"), std::string::npos) << alone[7];
  std::vector<std::vector<std::string>> got(4);
  std::vector<std::thread> threads;
  for (auto& g : got) threads.emplace_back([&g, &check] { g = check(); });
  for (std::thread& t : threads) t.join();
  for (const auto& g : got) EXPECT_EQ(g, alone);
}

TEST(FileNames, UnsafeCharactersAreReplaced) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"4006381333931", "4006381333931"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"tab\there", "tab_here"},
      {"", "_"},
      {".", "_"},
      {"..", "__"},
      {"fine. ", "fine__"},
      {" 21000249", " 21000249"},
      {"CON", "_CON"},
      {"com3", "_com3"},
      {"console", "console"},
      {"caffè", "caffè"},
  };
  for (const auto& [code, stem] : cases) EXPECT_EQ(SafeFileStem(code), stem) << code;
  const std::string longCode(300, 'x');
  EXPECT_LE(SafeFileStem(longCode).size(), 200u);
  // Cut at a character boundary, not inside a two-byte character.
  std::string accents;
  for (int i = 0; i < 150; ++i) accents += "è";
  const std::string cut = SafeFileStem(accents);
  EXPECT_EQ(FromUtf8(cut).find(u'\uFFFD'), std::u16string::npos);
}

TEST(FileNames, ListNamesThatLeaveTheFolderAreRefused) {
  for (const std::string bad :
       {"../x.bmp", "a/../../x.bmp", "..", "sub\\..\\..\\x.png", "/etc/x.bmp", "\\\\server\\x.bmp",
        "C:x.bmp", "c:\\x.bmp", "sub/", "."})
    EXPECT_TRUE(RefuseListName(bad)) << bad;
  for (const std::string good : {"x.bmp", "sub/x.png", "..x.bmp", "x..bmp", "a.b.c"})
    EXPECT_FALSE(RefuseListName(good)) << good;
}

TEST(FileNames, NamesWindowsCannotHoldAreRefusedInItalian) {
  const std::pair<std::string, std::string> refused[] = {
      {"con", "\"con\" è un nome riservato da Windows"},
      {"NUL.bmp", "\"NUL.bmp\" è un nome riservato da Windows"},
      {"aux", "\"aux\" è un nome riservato da Windows"},
      {"com1.png", "\"com1.png\" è un nome riservato da Windows"},
      {"a?.bmp", "carattere non ammesso in un nome di file: \"?\""},
      {"x.bmp:flusso", "carattere non ammesso in un nome di file: \":\""},
      {"a\tb.bmp", "carattere di controllo non ammesso in un nome di file"},
      {"nome.", "un nome di file non può finire con un punto o uno spazio"},
      {"nome.bmp ", "un nome di file non può finire con un punto o uno spazio"},
  };
  for (const auto& [name, why] : refused) EXPECT_EQ(RefuseWindowsName(name).message(), why) << name;
  for (const std::string good : {"console.bmp", "com0.bmp", "lpt.png", "è.bmp", ".nascosto", ".."})
    EXPECT_FALSE(RefuseWindowsName(good)) << good;
#ifdef _WIN32
  EXPECT_EQ(RefuseListName("sub/con.bmp").message(), "\"con.bmp\" è un nome riservato da Windows");
  EXPECT_EQ(RefuseListName("cartella./x.bmp").message(),
            "un nome di file non può finire con un punto o uno spazio");
#else
  EXPECT_FALSE(RefuseListName("sub/con.bmp"));  // an ordinary name on Linux
#endif
}

TEST(FileNames, DecidedInListOrderWithCounters) {
  FileNamer namer(std::nullopt);
  Error refusal;
  auto next = [&](std::string_view code, std::string_view name) {
    const auto c = namer.Next(code, name);
    refusal = c.refusal;
    return !c.refusal ? c.name + (c.format == FileKind::Png ? " png" : " bmp") : "rifiutato";
  };
  EXPECT_EQ(next("123", ""), "123.bmp bmp");
  EXPECT_EQ(next("123", ""), "123-2.bmp bmp");
  EXPECT_EQ(next("123-2", ""), "123-2-2.bmp bmp");
  EXPECT_EQ(next("123", ""), "123-3.bmp bmp");
  EXPECT_EQ(next("9", "Foto.PNG"), "Foto.PNG png");
  EXPECT_EQ(next("9", "foto.png"), "foto-2.png png");  // same name on Windows and macOS
  EXPECT_EQ(next("9", "senza"), "senza.bmp bmp");
  EXPECT_EQ(next("9", "altro.jpg"), "altro.jpg.bmp bmp");  // never a BMP called .jpg
  EXPECT_EQ(next("9", "../fuori.bmp"), "rifiutato");
  EXPECT_NE(refusal.message(), "");
  EXPECT_EQ(next("9", "sub/a.bmp"), "sub/a.bmp bmp");

  FileNamer png(FileKind::Png);
  EXPECT_EQ(png.Next("1/2", "").name, "1_2.png");
  EXPECT_EQ(png.Next("x", "y.bmp").format, FileKind::Png);
  EXPECT_EQ(png.Next("x", "z.bmp").name, "z.bmp.png");
}

TEST(FileNames, SpellingsOfOneFileCollide) {
  // Each row: the list's names in order, and the names given.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> rows = {
      {{"x", "./x", "x.bmp", "X.BMP"}, {"x.bmp", "x-2.bmp", "x-3.bmp", "X-4.BMP"}},
      {{"sub/y", "sub//y", "sub/./y.bmp", "./sub/y", "sub\\y"},
       {"sub/y.bmp", "sub/y-2.bmp", "sub/y-3.bmp", "sub/y-4.bmp", "sub/y-5.bmp"}},
      {{"È.bmp", "è.bmp", "CAFFÉ", "caffé"}, {"È.bmp", "è-2.bmp", "CAFFÉ.bmp", "caffé-2.bmp"}},
      {{"Ωμέγα", "ωμέγα", "ДОМ", "дом", "Ÿ", "ÿ"},
       {"Ωμέγα.bmp", "ωμέγα-2.bmp", "ДОМ.bmp", "дом-2.bmp", "Ÿ.bmp", "ÿ-2.bmp"}},
      {{"notes.txt", "a.png"}, {"notes.txt.bmp", "a.png"}},
      // "è" as one character and as "e" with a combining grave accent look the same.
      {{"caff\u00e8", "caffe\u0300", "CAFFE\u0300.bmp"},
       {"caff\u00e8.bmp", "caffe\u0300-2.bmp", "CAFFE\u0300-3.bmp"}},
      {{"stra\u00dfe", "STRASSE"}, {"stra\u00dfe.bmp", "STRASSE-2.bmp"}},
  };
  for (const auto& [names, want] : rows) {
    FileNamer namer(std::nullopt);
    std::vector<std::string> got;
    for (const std::string& name : names) {
      const auto choice = namer.Next("1", name);
      got.push_back(!choice.refusal ? choice.name : "rifiutato: " + choice.refusal.message());
    }
    EXPECT_EQ(got, want);
  }
  EXPECT_EQ(FoldCase("ÀÉÎÕÜ ĀĹŽ"), "àéîõü āĺž");
  EXPECT_EQ(FoldCase("×"), "×");  // not a letter
}

TEST(FileNames, ControlCharactersAreRefused) {
  for (const std::string& bad :
       {std::string("a\x1b[2J"), std::string("nul\0cut", 7), std::string("bell\x07"),
        std::string("del\x7f"), std::string("c1\xc2\x9b")})
    EXPECT_EQ(RefuseListName(bad).message(), "carattere di controllo nel nome") << Escaped(bad);
  EXPECT_FALSE(RefuseListName("caffè \xc2\xa0nbsp"));
  // Format characters (category Cf) are as invisible, and some reverse what is shown.
  for (const std::string bad :
       {"bidi\u202Egpj.exe", "a\u200Bb.bmp", "x\u2066y", "soft\u00ADhyphen", "\uFEFFbom.bmp"})
    EXPECT_EQ(RefuseListName(bad).message(),
              "carattere di formato invisibile nel nome (controllo bidirezionale o simile)")
        << Escaped(bad);
}

TEST(Text, ControlCharactersAreEscapedForTheTerminal) {
  EXPECT_EQ(Escaped("a\x1b[2Jb\x07"), "a\\x1b[2Jb\\x07");
  EXPECT_EQ(Escaped(std::string("x\0y", 3)), "x\\x00y");
  EXPECT_EQ(Escaped("caffè €"), "caffè €");
  EXPECT_EQ(Escaped("\xc2\x9b"
                    "2J"),
            "\\xc2\\x9b2J");  // C1 CSI
  EXPECT_EQ(Escaped("bad\xff\xe8"), "bad\\xff\\xe8");
}

// The decoder fed in every chunk size, so marks and characters split anywhere; the failure and
// the note it gives come back through the last two.
std::string DecodeInChunks(const std::string& bytes, std::size_t chunk,
                           ListEncoding encoding = ListEncoding::kDetect,
                           std::string* failure = nullptr, std::string* note = nullptr) {
  ListTextDecoder decoder(encoding);
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += chunk)
    decoder.Feed(std::string_view(bytes).substr(i, chunk), &out);
  decoder.Finish(&out);
  if (failure) *failure = decoder.Failure();
  if (note) *note = decoder.TakeNote();
  return out;
}

std::string Utf16(const std::u16string& text, bool little, bool mark = true) {
  std::string out = !mark ? "" : little ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t c : text) {
    const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    out += little ? lo : hi;
    out += little ? hi : lo;
  }
  return out;
}

TEST(ListText, EncodingsAsListsAreSaved) {
  const std::u16string text = u"4006381333931;caff\u00E8\r\n96385074;\U0001F600\n";
  const std::string want = "4006381333931;caffè\r\n96385074;\U0001F600\n";
  struct Row {
    const char* what;
    std::string bytes;
    ListEncoding encoding;
    std::string utf8;     // the text, when it reads
    std::string failure;  // or a piece of the refusal, line number included
    bool note = false;    // "letto come Windows-1252"
  };
  const ListEncoding detect = ListEncoding::kDetect;
  const std::vector<Row> rows = {
      {"UTF-16 LE with mark", Utf16(text, true), detect, want, ""},
      {"UTF-16 BE with mark", Utf16(text, false), detect, want, ""},
      {"UTF-8 with mark",
       "\xEF\xBB\xBF"
       "123\n",
       detect, "123\n", ""},
      {"UTF-8", "123;caffè\n", detect, "123;caffè\n", ""},
      {"a mark and nothing else", "\xEF\xBB\xBF", detect, "", ""},
      {"empty", "", detect, "", ""},
      // Excel on an Italian Windows: "Caffè" as byte E8, the euro sign as 80, a quote as 93.
      {"Windows-1252", "1;Caff\xE8\r2;\x80 \x93x\x94\r3;\xFF\r", detect, "1;Caffè\r2;€ “x”\r3;ÿ\r",
       "", true},
      {"one byte, not UTF-8", "\xFF", detect, "ÿ", "", true},
      {"Windows-1252 asked", "caff\xE8", ListEncoding::kWindows1252, "caffè", ""},
      // UTF-8 that Windows-1252 would read as "caffÃ¨" is read as UTF-8 when asked.
      {"UTF-8 asked", "caff\xC3\xA8\n", ListEncoding::kUtf8, "caffè\n", ""},
      {"UTF-8 asked, not UTF-8", "1\n2\n3\xE8\n", ListEncoding::kUtf8, "", "riga 3: byte che"},
      {"UTF-8 mark, then not UTF-8",
       "\xEF\xBB\xBF"
       "1\r\n\xE8\n",
       detect, "", "riga 2: byte che"},
      // Read as it came, UTF-8 and then bytes that are not: no single encoding fits.
      {"UTF-8, then not", "1;è\r2\r\n3;\xE8\n", detect, "", "riga 3: byte che"},
      {"UTF-16 without mark, LE", Utf16(u"21000249\n", true, false), detect, "",
       "riga 1: l'elenco sembra in UTF-16 senza"},
      {"UTF-16 without mark, BE", Utf16(u"2\n", false, false), detect, "", "senza il segno"},
      {"UTF-16 without mark, asked LE", Utf16(u"21000249;\u00E8\n", true, false),
       ListEncoding::kUtf16, "21000249;è\n", ""},
      {"UTF-16 without mark, asked BE", Utf16(u"21000249\n", false, false), ListEncoding::kUtf16,
       "21000249\n", ""},
      {"UTF-16 asked, with mark", Utf16(u"1\n", false), ListEncoding::kUtf16, "1\n", ""},
      {"lone high surrogate",
       Utf16(u"1\n2\r\na\xD800"
             u"b",
             true),
       detect, "", "riga 3: metà di un carattere UTF-16"},
      {"lone low surrogate", Utf16(u"1\r\xDC00", true), detect, "", "riga 2: metà"},
      {"high surrogate at the end", Utf16(u"1\n\xD800", true), detect, "", "riga 2: metà"},
      {"odd length", Utf16(u"1\n2\na", true) + "\x62", detect, "",
       "riga 3: l'elenco UTF-16 ha un numero dispari"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (std::size_t chunk : {1u, 2u, 3u, 64u}) {
      SCOPED_TRACE("chunk " + std::to_string(chunk));
      std::string failure, note;
      const std::string utf8 = DecodeInChunks(row.bytes, chunk, row.encoding, &failure, &note);
      if (row.failure.empty()) {
        EXPECT_EQ(utf8, row.utf8);
        EXPECT_EQ(failure, "");
      } else {
        EXPECT_NE(failure.find(row.failure), std::string::npos) << failure;
      }
      EXPECT_EQ(note.find("letto come Windows-1252") != std::string::npos, row.note) << note;
    }
  }
  std::istringstream in(Utf16(u"4006381333931;nome.png\r\n\r\n21000249\r\n", true));
  ListReader reader(in);
  ListLine line;
  ASSERT_TRUE(reader.Next(&line));
  EXPECT_EQ(line.code, "4006381333931");
  EXPECT_EQ(line.name, "nome.png");
  ASSERT_TRUE(reader.Next(&line));
  EXPECT_EQ(line.code, "21000249");
  EXPECT_EQ(line.number, 3u);
  EXPECT_FALSE(reader.Next(&line));
}

// A whole file looked at before anything is drawn: one byte that is not UTF-8 near its end makes
// the whole list Windows-1252, so that "Ã¨" early on is read as Excel wrote it.
TEST(ListText, AWholeFileIsCheckedBeforeReading) {
  std::string late = "96385074;\xC3\xA8\n";
  for (int i = 0; i < 20000; ++i) late += "21000249\n";
  late += "2;\xE8\n";
  std::istringstream mixed(late);
  const ListEncodingCheck check = CheckListEncoding(mixed, ListEncoding::kDetect);
  EXPECT_FALSE(check.error);
  EXPECT_EQ(check.encoding, ListEncoding::kWindows1252);
  EXPECT_NE(check.note.find("Windows-1252"), std::string::npos);
  std::istringstream again(late);
  ListReader reader(again, {}, check.encoding);
  ListLine line;
  ASSERT_TRUE(reader.Next(&line));
  EXPECT_EQ(line.name, "Ã¨");

  std::istringstream utf8("1;caffè\n");
  EXPECT_EQ(CheckListEncoding(utf8, ListEncoding::kDetect).encoding, ListEncoding::kDetect);
  std::istringstream damaged(Utf16(u"1\n2\n\xDC00", true));
  const ListEncodingCheck refused = CheckListEncoding(damaged, ListEncoding::kDetect);
  EXPECT_NE(refused.error.message().find("riga 3"), std::string::npos) << refused.error.message();
}

TEST(ListReader, StopsAtALineNoListHas) {
  std::istringstream in("1\n" + std::string(3 << 20, '7') + "\n2\n");
  ListReader reader(in);
  ListLine line;
  ASSERT_TRUE(reader.Next(&line));
  EXPECT_EQ(line.code, "1");
  EXPECT_FALSE(reader.Next(&line));
  EXPECT_NE(reader.ReadError().message().find("riga 2 oltre 1 MiB"), std::string::npos)
      << reader.ReadError().message();
  EXPECT_LT(in.tellg(), std::streampos(2 << 20));  // it stopped reading
}

// Gives its pieces one at a time, as a pipe gives what its writer has sent so far: on a real
// pipe, asking for a piece that has not arrived blocks while the writer keeps it open.
class ArrivingBytes : public std::streambuf {
 public:
  static constexpr const char* kFails = "(read error)";
  explicit ArrivingBytes(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
  std::size_t Taken() const { return next_; }

 protected:
  int_type underflow() override {
    if (next_ == pieces_.size()) return traits_type::eof();
    std::string& piece = pieces_[next_++];
    if (piece == kFails) throw std::ios_base::failure("EIO");
    setg(piece.data(), piece.data(), piece.data() + piece.size());
    return traits_type::to_int_type(piece[0]);
  }

 private:
  std::vector<std::string> pieces_;
  std::size_t next_ = 0;
};

TEST(ListReader, TakesEachLineAsItArrives) {
  struct Row {
    std::vector<std::string> pieces;
    // Each line with the number of pieces that must have arrived when it is handed out.
    std::vector<std::pair<std::string, std::size_t>> lines;
    std::string error;
  };
  const std::string utf16 = Utf16(u"21000249\n96385074\n", true);
  const std::vector<Row> rows = {
      {{"590123", "4123457\n21000", "249\n", "96385074"},
       {{"5901234123457", 2}, {"21000249", 3}, {"96385074", 4}},
       ""},
      // A byte-order mark and a code unit cut between pieces.
      {{utf16.substr(0, 1), utf16.substr(1, 6), utf16.substr(7, 13), utf16.substr(20)},
       {{"21000249", 3}, {"96385074", 4}},
       ""},
      {{"21000249\n", ArrivingBytes::kFails, "96385074\n"}, {{"21000249", 1}}, "errore di lettura"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Escaped(row.pieces.front()));
    ArrivingBytes pipe(row.pieces);
    std::istream in(&pipe);
    ListReader reader(in);
    ListLine line;
    for (const auto& [code, arrived] : row.lines) {
      ASSERT_TRUE(reader.Next(&line));
      EXPECT_EQ(line.code, code);
      EXPECT_EQ(pipe.Taken(), arrived) << code;
    }
    EXPECT_FALSE(reader.Next(&line));
    EXPECT_EQ(reader.ReadError().message(), row.error);
  }
}

using testing::EnginePicture;

// The screen layout at these sizes, in the files' own depth.
BatchSettings Sizes(std::int32_t height, std::int32_t module) {
  BatchSettings settings;
  settings.symbol.BarHeight = height;
  settings.symbol.ModuleWidth = module;
  return settings;
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("cb-batch-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

using PictureFiles = TempDir;

TEST_F(PictureFiles, BmpIsTheEngineBitmapAndPngHoldsTheSamePixels) {
  struct Case {
    std::u16string code;
    int height, module;
    std::string caption;
  };
  for (const Case& c : {Case{u"4006381333931", 240, 6, "Dimensioni: 644x252"},
                        Case{u"21000249", 240, 6, "Dimensioni: 434x252"},
                        Case{u"036000291452", 100, 3, "Dimensioni: 338x112"},
                        Case{u"96385074", 60, 2, "Dimensioni: 166x72"}}) {
    SCOPED_TRACE(ToUtf8(c.code));
    const gfx::Bitmap engine = EnginePicture(c.code, c.height, c.module);
    const BatchSettings options = Sizes(c.height, c.module);
    const FileResult bmpFile = RenderFile(c.code, options, FileKind::Bmp);
    ASSERT_FALSE(bmpFile.error) << bmpFile.error.message();
    const std::vector<std::uint8_t>& bmp = bmpFile.bytes;
    EXPECT_EQ(bmpFile.caption, c.caption);
    std::vector<std::uint8_t> engineBmp;
    ASSERT_FALSE(Encode(engine, {FileKind::Bmp}, &engineBmp));
    EXPECT_EQ(bmp, engineBmp);
    const FileResult pngFile = RenderFile(c.code, options, FileKind::Png);
    ASSERT_FALSE(pngFile.error) << pngFile.error.message();
    const std::vector<std::uint8_t>& png = pngFile.bytes;
    // 8-bit grayscale: bit depth and colour type in the header chunk.
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 0);
    EXPECT_LT(png.size(), bmp.size() / 10);
    const auto file = dir_ / "x.png";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const auto decoded = testing::ReadImageWithStb(file);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == engine);
    if (!testing::kHaveZxing) continue;
    const auto number = testing::DecodeWithZxing(*decoded);
    ASSERT_TRUE(number);
    EXPECT_TRUE(testing::SameNumber(*number, ToUtf8(c.code))) << *number;
  }
}

TEST_F(PictureFiles, RefusedSizesAndUnwritableNamesAreReportedNotThrown) {
  const Error huge = RenderFile(u"4006381333931", Sizes(240, 400), FileKind::Bmp).error;
  EXPECT_TRUE(huge);
  EXPECT_NE(huge.message().find("troppo grande"), std::string::npos) << huge.message();
  EXPECT_TRUE(RenderFile(u"4006381333931", Sizes(30, 6), FileKind::Bmp).error);

  std::ofstream(dir_ / "file") << "x";
  BatchItem item;
  item.code = "21000249";
  item.symbol = DrawnSymbol({}, u"21000249");
  item.path = dir_ / "file" / "x.bmp";
  item.shownPath = "file/x.bmp";
  const BatchResult result = ProcessItem(item, Sizes(240, 6));
  EXPECT_TRUE(result.error);
  EXPECT_NE(result.error.message().find("impossibile scrivere file/x.bmp"), std::string::npos)
      << result.error.message();
}

TEST_F(PictureFiles, RunnerReportsInOrderWithABoundedWindow) {
  for (unsigned jobs : {1u, 2u, 4u}) {
    SCOPED_TRACE(jobs);
    std::vector<std::string> reported;
    std::size_t added = 0;
    std::size_t mostInFlight = 0;
    BatchRunner runner(Sizes(60, 2), jobs, [&](const BatchItem& item, const BatchResult& result) {
      mostInFlight = std::max(mostInFlight, added - reported.size());
      reported.push_back(item.code + (!result.error ? "" : " " + result.error.message()));
    });
    std::vector<std::string> want;
    for (int i = 0; i < 200; ++i) {
      BatchItem item;
      // Costs differ (big and small pictures, refusals), so threads finish out of order.
      item.code = i % 7 == 0 ? "4006381333931" : std::to_string(i);
      item.symbol = DrawnSymbol({}, FromUtf8(item.code));
      const bool big = i % 5 == 0;
      item.path = dir_ / (std::to_string(i) + (big ? ".png" : ".bmp"));
      item.format = big ? FileKind::Png : FileKind::Bmp;
      if (i % 11 == 0) item.refused = Error("rifiutato");
      want.push_back(item.code + (i % 11 == 0 ? " rifiutato" : ""));
      runner.Add(std::move(item));
      ++added;
    }
    runner.Finish();
    EXPECT_EQ(reported, want);
    // A window of 32 items per thread (four chunks of eight; a thread draws one picture at a
    // time), and finished names waiting in groups of 64 for their flush to the disk: reading
    // never runs ahead of the list by more.
    EXPECT_LE(mostInFlight, 64u + 32u * jobs);
    EXPECT_GE(mostInFlight, 1u);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "5.png"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "11.bmp"));
  }
}

TEST(ProgressDisplay, Line) {
  EXPECT_EQ(ProgressLine(500, 1000, 2.0),
            "[###############...............]  500/1000  250 codici/s  mancano 0:02");
  EXPECT_EQ(ProgressLine(1000, 1000, 4.0),
            "[##############################]  1000/1000  250 codici/s  mancano 0:00");
  EXPECT_EQ(ProgressLine(0, 1000, 0.0), "[..............................]  0/1000  0 codici/s");
  EXPECT_EQ(ProgressLine(700, 0, 1.0), "700  700 codici/s");
  EXPECT_NE(ProgressLine(10, 100000, 1.0).find("mancano 166:39"), std::string::npos);
}

}  // namespace
}  // namespace codicebarre::cli
