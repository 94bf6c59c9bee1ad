// The spreadsheet list parser on small fixtures as spreadsheets and people write them: each row
// of the tables gives the records read, with their names, warnings and refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/list.h"

namespace codicebarre::cli {
namespace {

struct Want {
  std::size_t number;
  std::string code, name;
  std::string error = {};
  std::string header = {};
  bool trimmed = false;  // "spazi tolti intorno al codice"
};

std::string Fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(CODICEBARRE_LISTS_DIR) / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(in) << name;
  return text.str();
}

// Reads the text fed in pieces of the given size (0: whole).
std::vector<ListRecord> Read(const std::string& text, const ListLayout& layout = {},
                             std::size_t piece = 0, std::string* failure = nullptr,
                             char* separator = nullptr) {
  CsvListParser parser(layout);
  std::vector<ListRecord> records;
  ListRecord record;
  const std::size_t step = piece == 0 ? text.size() + 1 : piece;
  for (std::size_t at = 0; at < text.size(); at += step) {
    parser.Feed(std::string_view(text).substr(at, step));
    while (parser.Next(&record)) records.push_back(record);
  }
  parser.Finish();
  while (parser.Next(&record)) records.push_back(record);
  if (failure) *failure = parser.Failure();
  if (separator) *separator = parser.Separator();
  return records;
}

void Expect(const std::vector<ListRecord>& got, const std::vector<Want>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i) + ", line " + std::to_string(want[i].number));
    EXPECT_EQ(got[i].number, want[i].number);
    EXPECT_EQ(got[i].code, want[i].code);
    EXPECT_EQ(got[i].name, want[i].name);
    EXPECT_EQ(got[i].header, want[i].header);
    if (want[i].error.empty()) {
      EXPECT_EQ(got[i].error, "");
    } else {
      EXPECT_NE(got[i].error.find(want[i].error), std::string::npos) << got[i].error;
    }
    const std::vector<std::string> warnings =
        want[i].trimmed ? std::vector<std::string>{"spazi tolti intorno al codice"}
                        : std::vector<std::string>{};
    EXPECT_EQ(got[i].warnings, warnings);
  }
}

struct FixtureCase {
  const char* file;
  char separator;
  std::vector<Want> records;
};

TEST(CsvList, SpreadsheetExportsReadAsWritten) {
  const std::vector<FixtureCase> cases = {
      {"excel_it.csv",
       ';',
       {{1, "", "", "", "Codice;Descrizione;Prezzo"},
        {2, "5901234123457", "Pasta 500g"},
        {3, "4006381333931", "Riso; integrale", "", "", true},
        {4, "21000249", "Olio \"extra\" vergine"},
        // Line 5 is an empty row, ";;".
        {6, "96385074", "Sale"}}},
      {"libreoffice.csv",
       ',',
       {{1, "", "", "", "EAN,Nome file,Note"},
        {2, "5901234123457", "pasta"},
        {3, "590,1234", "virgola"},
        {4, "4006381333931", "spazi.png", "", "", true},
        {6, "21000249", ""}}},
      {"tabs.txt",
       '\t',
       {{1, "", "", "", "Articolo\tFile\tDescrizione"},
        {2, "5901234123457", "pasta"},
        // The description's line break (line 3) belongs to line 2's record.
        {4, "", "", "codice vuoto"},
        {5, "96385074", "olio, buono"}}},
      {"plain.txt",
       ';',
       {{1, "4006381333931", ""},
        {3, "21000249", "", "", "", true},
        {4, "123", "nome.png"},
        {5, "789", ""},
        {6, "ultima senza a capo", ""}}},
      // CR line ends as older Mac spreadsheets write them, with CRLF and LF mixed in (line 5
      // ends with LF, and the CR after it is an empty line 6).
      {"mac_cr.csv",
       ';',
       {{1, "", "", "", "Codice;Nome"},
        {2, "5901234123457", "pasta"},
        {3, "4006381333931", "riso\nintegrale"},
        {5, "21000249", "olio"},
        {7, "96385074", "sale"}}},
      {"stray_quote.csv",
       ';',
       {{1, "", "", "virgolette aperte e non chiuse"},
        {2, "21000249", "olio"},
        {3, "", "", "virgolette fuori posto"},
        {4, "4006381333931", "Schermo 24\""}}},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = Fixture(c.file);
    // Whatever size the pieces of text come in, the same records come out.
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      SCOPED_TRACE("piece " + std::to_string(piece));
      char separator = 0;
      std::string failure;
      Expect(Read(text, {}, piece, &failure, &separator), c.records);
      EXPECT_EQ(separator, c.separator);
      EXPECT_EQ(failure, "");
    }
  }
}

TEST(CsvList, SeparatorHeaderAndColumnsAsAsked) {
  struct Case {
    const char* what;
    std::string text;
    const char* separator;  // --separator, or nullptr
    const char* header;     // --header, or nullptr
    const char* columns;    // --columns, or nullptr
    std::vector<Want> records;
  };
  const std::vector<Case> cases = {
      // ';' wins over ',' on the same line, and a quoted ';' does not count.
      {"semicolon first",
       "5901234123457;Pasta;1,99\n",
       nullptr,
       nullptr,
       nullptr,
       {{1, "5901234123457", "Pasta"}}},
      {"quoted semicolon hidden",
       "\"a;b\",21000249\n",
       nullptr,
       nullptr,
       "2,1",
       {{1, "21000249", "a;b"}}},
      // A doubled quote does not end the quoted text that hides a ';'.
      {"doubled quote inside",
       "\"a\"\";b\",21000249\n",
       nullptr,
       nullptr,
       "2,1",
       {{1, "21000249", "a\";b"}}},
      {"forced comma",
       "5901234123457;Pasta,bis\n",
       ",",
       nullptr,
       nullptr,
       {{1, "5901234123457;Pasta", "bis"}}},
      {"forced tab",
       "5901234123457;x\tnome\n",
       "TAB",
       nullptr,
       nullptr,
       {{1, "5901234123457;x", "nome"}}},
      {"header forced on digits",
       "EAN13;Nome\n21000249;a\n",
       nullptr,
       "yes",
       nullptr,
       {{1, "", "", "", "EAN13;Nome"}, {2, "21000249", "a"}}},
      {"no header forced",
       "Codice;Nome\n21000249;a\n",
       nullptr,
       "no",
       nullptr,
       {{1, "Codice", "Nome"}, {2, "21000249", "a"}}},
      // Only the first non-blank line can be the header.
      {"header only first",
       "\n  \n21000249\nABC\n",
       nullptr,
       nullptr,
       nullptr,
       {{3, "21000249", ""}, {4, "ABC", ""}}},
      {"columns by number",
       "x;21000249;nome;y\n",
       nullptr,
       nullptr,
       "2,3",
       {{1, "21000249", "nome"}}},
      {"code column only", "21000249;nome\n", nullptr, nullptr, "1", {{1, "21000249", ""}}},
      {"columns by title",
       "Prezzo;Nome;EAN\n1,99;pasta;5901234123457\n2;riso\n",
       nullptr,
       nullptr,
       "ean, NOME",
       {{1, "", "", "", "Prezzo;Nome;EAN"},
        {2, "5901234123457", "pasta"},
        {3, "", "", "manca la colonna 3"}}},
      {"blanks in quotes trimmed",
       "\" 21000249\";a\n  \"96385074\"\t;b\n",
       nullptr,
       "no",
       nullptr,
       {{1, "21000249", "a", "", "", true}, {2, "96385074", "b", "", "", true}}},
      {"no-break space trimmed",
       "\xC2\xA0"
       "21000249;a\n",
       nullptr,
       nullptr,
       nullptr,
       {{1, "21000249", "a", "", "", true}}},
      {"byte-order mark only at the start",
       "\xEF\xBB\xBF"
       "1\n\xEF\xBB\xBF"
       "2\n",
       nullptr,
       nullptr,
       nullptr,
       {{1, "1", ""},
        {2,
         "\xEF\xBB\xBF"
         "2",
         ""}}},
      {"open quote at the end",
       "21000249;\"a\n96385074\n",
       nullptr,
       nullptr,
       nullptr,
       {{1, "", "", "virgolette aperte e non chiuse"}, {2, "96385074", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListLayout layout;
    if (c.separator) {
      ASSERT_FALSE(ParseListSeparator(c.separator, &layout.separator));
    }
    if (c.header) {
      ASSERT_FALSE(ParseListHeader(c.header, &layout.header));
    }
    if (c.columns) {
      ASSERT_FALSE(ParseListColumns(c.columns, &layout));
    }
    ASSERT_FALSE(CheckListLayout(layout));
    std::string failure;
    Expect(Read(c.text, layout, 0, &failure), c.records);
    EXPECT_EQ(failure, "");
  }
}

TEST(CsvList, OptionValuesRefused) {
  ListLayout layout;
  EXPECT_TRUE(ParseListSeparator("|", &layout.separator));
  EXPECT_TRUE(ParseListSeparator("", &layout.separator));
  EXPECT_TRUE(ParseListHeader("forse", &layout.header));
  for (const char* columns :
       {"", "0", "1,", ",2", "1,2,3", "2,2", "Nome,nome", "99999", "-1", "+2", "Città,CITTÀ"})
    EXPECT_TRUE(ParseListColumns(columns, &layout)) << columns;
  ASSERT_FALSE(ParseListColumns("EAN", &layout));
  layout.header = ListHeader::kNo;
  EXPECT_TRUE(CheckListLayout(layout));
  EXPECT_FALSE(ParseListHeader("S\xC3\x8C", &layout.header));
  EXPECT_EQ(layout.header, ListHeader::kYes);
}

TEST(CsvList, ColumnsTheListCannotGiveStopItAtTheFirstRow) {
  struct Case {
    const char* columns;
    std::string text;
    std::string failure;  // pieces of it; empty: read
    std::vector<Want> records = {};
  };
  const std::vector<Case> cases = {
      {"EAN", "Codice;Nome\n21000249;a\n",
       "\"EAN\" non è nell'intestazione (\"Codice\", \"Nome\")"},
      {"99", "21000249\n96385074\n",
       "--columns 99: la prima riga dell'elenco (riga 1) ha una sola colonna"},
      {"1,3", "\n21000249;a\n", "(riga 2) ha 2 colonne, non 3"},
      // Titles compare in Unicode normal form without regard to case: "CITTÀ" (composed),
      // "citta" + U+0300 and "Città" are one title.
      {"CODICE,CITTÀ",
       "Città;Codice\nRoma;21000249\n",
       "",
       {{1, "", "", "", "Città;Codice"}, {2, "21000249", "Roma"}}},
      {"codice,citta\u0300",
       "Citt\u00E0;Codice\nRoma;21000249\n",
       "",
       {{1, "", "", "", "Città;Codice"}, {2, "21000249", "Roma"}}},
      {"STRASSE", "Stra\u00DFe\n21000249\n", "", {{1, "", "", "", "Straße"}, {2, "21000249", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    ListLayout layout;
    ASSERT_FALSE(ParseListColumns(c.columns, &layout));
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
      CsvListParser parser(layout);
      std::vector<ListRecord> records;
      ListRecord record;
      const std::size_t step = piece == 0 ? c.text.size() : piece;
      for (std::size_t at = 0; at < c.text.size(); at += step) {
        parser.Feed(std::string_view(c.text).substr(at, step));
        while (parser.Next(&record)) records.push_back(record);
      }
      parser.Finish();
      while (parser.Next(&record)) records.push_back(record);
      if (c.failure.empty()) {
        EXPECT_EQ(parser.Failure(), "");
        Expect(records, c.records);
      } else {
        // Nothing is given before the failure: no code is drawn for a list read wrongly.
        EXPECT_TRUE(records.empty());
        EXPECT_TRUE(parser.FailedOnColumns());
        EXPECT_NE(parser.Failure().find(c.failure), std::string::npos) << parser.Failure();
      }
    }
  }
}

TEST(CsvList, ARefusedRecordShowsItsCodeAndLine) {
  const std::vector<ListRecord> records =
      Read("Codice;Nome\n21000249;\"olio\n\"96385074\";sale;\"x\"y\n4006381333931\n");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[1].number, 2u);
  EXPECT_EQ(records[1].shownCode, "21000249");
  EXPECT_NE(records[1].error.find("virgolette aperte"), std::string::npos);
  EXPECT_EQ(records[2].number, 3u);
  EXPECT_EQ(records[2].shownCode, "96385074");
  EXPECT_NE(records[2].error.find("virgolette fuori posto"), std::string::npos);
  EXPECT_EQ(records[3].code, "4006381333931");
  EXPECT_EQ(records[3].number, 4u);
}

TEST(CsvList, OverlongRecordsRefusedWithoutHoldingThem) {
  const std::string huge(200'000, '7');
  // An overlong line, and a quote that stays open past the limit: each refuses only its line.
  const std::string text = "1\n" + huge + "\r\n2;\"" + std::string(5000, 'x') + "\n3\n";
  CsvListParser parser;
  std::vector<ListRecord> records;
  ListRecord record;
  std::size_t mostHeld = 0;
  for (std::size_t at = 0; at < text.size(); at += 1000) {
    parser.Feed(std::string_view(text).substr(at, 1000));
    while (parser.Next(&record)) records.push_back(record);
    mostHeld = std::max(mostHeld, parser.HeldBytes());
  }
  parser.Finish();
  while (parser.Next(&record)) records.push_back(record);
  EXPECT_LE(mostHeld, 1000 + kMaxListRecord + 1);
  Expect(records, {{1, "1", ""},
                   {2, "", "", "riga troppo lunga"},
                   {3, "", "", "riga troppo lunga"},
                   {4, "3", ""}});

  // Endless input without a line break (/dev/zero) stops the reading, after what came before.
  CsvListParser endless;
  endless.Feed("21000249\n");
  const std::string zeros(64 * 1024, '\0');
  std::vector<ListRecord> got;
  for (int i = 0; i < 100 && endless.Failure().empty(); ++i) {
    endless.Feed(zeros);
    while (endless.Next(&record)) got.push_back(record);
    EXPECT_LE(endless.HeldBytes(), zeros.size() + kMaxListRecord + 1);
  }
  Expect(got, {{1, "21000249", ""}});
  EXPECT_NE(endless.Failure().find("riga 2 oltre 1 MiB"), std::string::npos) << endless.Failure();

  // A record of many short lines inside one quote is refused past the limit too, and the lines
  // after its first are read again.
  std::string lines = "21000249;\"";
  for (int i = 0; i < 2000; ++i) lines += "\n" + std::to_string(i);
  const auto many = Read(lines);
  ASSERT_EQ(many.size(), 2001u);
  EXPECT_NE(many[0].error.find("4096"), std::string::npos) << many[0].error;
  EXPECT_EQ(many[1].code, "0");
  EXPECT_EQ(many[2000].code, "1999");
  EXPECT_EQ(many[2000].number, 2001u);
}

}  // namespace
}  // namespace codicebarre::cli
