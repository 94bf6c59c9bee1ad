#pragma once
// The list of a batch, read once as a stream: the file's bytes are decoded to UTF-8
// (ListTextDecoder) and read as a spreadsheet writes records (CsvListParser), so a list of any
// length takes the same memory.
#include <cstddef>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/symbology.h"
#include "lists/csv.h"
#include "lists/list_text.h"
#include "lists/workbook.h"
#include "util/error.h"

namespace codicebarre::lists {

// Longer lines are refused rather than held; no code or file name comes near it.
inline constexpr std::size_t kMaxListLine = kMaxListRecord;
// A "line" this long is no list at all (a binary file, /dev/zero): reading stops there.
inline constexpr std::size_t kMaxListScan = kMaxListLineScan;

struct ListLine {
  std::size_t number = 0;  // line number in the list, from 1
  std::string code;        // without blanks around it, UTF-8
  std::string name;        // the file-name column without surrounding blanks; empty when absent
  std::vector<std::string> texts;  // the label text columns' fields (--text-columns)
  std::string kind;                // --symbology-column's field; empty: the run's -s
  std::string addOn;               // --addon-column's field: the add-on's digits, or empty
  std::string error;      // set when the line is refused (the code and name are then empty)
  std::string shownCode;  // a refused line's code cell as far as it reads, for the message
  std::string header;     // set for the header row that was skipped: its text, nothing else
  std::vector<std::string> warnings;  // what was changed on the way, for the report
  std::size_t fields = 0;             // how many fields the row has
  // The code is a workbook's numeric cell's digits: its leading zeros may have been lost.
  bool codeFromNumber = false;
};

class ListReader {
 public:
  // runKind: the run's -s, the kind of a row whose --symbology-column says none.
  explicit ListReader(std::istream& in, ListLayout layout = {},
                      ListEncoding encoding = ListEncoding::kDetect,
                      SymbologyChoice runKind = std::nullopt)
      : in_(&in),
        raw_(64 * 1024),
        decoder_(encoding),
        detect_header_(layout.header == ListHeader::kDetect && layout.code.number != 0 &&
                       (!layout.name || layout.name->number != 0)),
        run_kind_(runKind),
        parser_(std::move(layout)) {}
  // A workbook's sheet (lists/workbook.h), its rows in place of the text of a file.
  ListReader(std::shared_ptr<const Sheet> sheet, ListLayout layout = {},
             SymbologyChoice runKind = std::nullopt)
      : in_(nullptr),
        decoder_(ListEncoding::kUtf8),
        detect_header_(layout.header == ListHeader::kDetect && layout.code.number != 0 &&
                       (!layout.name || layout.name->number != 0)),
        run_kind_(runKind),
        parser_(std::move(layout)),
        sheet_(std::move(sheet)) {}

  // The next record that is not blank (or the skipped header); false at the end of the list or
  // when reading fails or stops (ReadError() then tells why). Unless --header says, a first row
  // whose code its kind refuses ("EAN13") is the header when the row after it holds a code.
  bool Next(ListLine* line);
  const Error& ReadError() const { return read_error_; }
  // Reading stopped on --columns asking for what the list does not have (ReadError() says
  // what); it stops at the first record, before any code is given.
  bool FailedOnColumns() const { return parser_.FailedOnColumns(); }
  // A note about the list's encoding, once (see ListTextDecoder::TakeNote).
  std::string TakeNote() { return decoder_.TakeNote(); }

 private:
  // Feeds the parser the next piece of the file; false at its end.
  bool Fill();
  // The parser's next record as a line.
  bool NextRecord(ListLine* line);
  // The row holds a code of its kind (its --symbology-column, or the run's).
  bool HoldsCode(const ListLine& line) const;

  std::istream* in_;
  std::vector<char> raw_;
  ListTextDecoder decoder_;
  bool detect_header_;
  SymbologyChoice run_kind_;
  bool first_ = true;
  bool looked_ = false;              // the first bytes were checked for a workbook
  std::optional<ListLine> pending_;  // the row read after the first, to decide on a header
  CsvListParser parser_;
  std::string text_;
  bool eof_ = false;
  Error read_error_;
  std::shared_ptr<const Sheet> sheet_;
  std::size_t sheet_row_ = 0;  // the next of its rows to feed
};

// Counts the codes Next() would give (the header aside), for the progress display; reads the
// stream to its end.
std::size_t CountListLines(std::istream& in, const ListLayout& layout = {},
                           ListEncoding encoding = ListEncoding::kDetect,
                           SymbologyChoice runKind = std::nullopt);

// The most fields any record of the list has, read to its end: set as ListLayout::widestRecord
// before the reading proper, so that an optional column beyond the first record but reached by a
// later one is no usage error.
std::size_t WidestListRecord(std::istream& in, const ListLayout& layout,
                             ListEncoding encoding = ListEncoding::kDetect);

// A whole list file's encoding, read to its end before anything is drawn: the encoding to read it
// with (Windows-1252 when it is not all UTF-8, with the note to show), or why it cannot be read
// (with the line).
struct ListEncodingCheck {
  ListEncoding encoding = ListEncoding::kDetect;
  std::string note;
  Error error;
};
ListEncodingCheck CheckListEncoding(std::istream& in, ListEncoding asked);

// A list file that is a spreadsheet workbook, told by its content (XLSX, ODS; an encrypted or
// old Excel file too, to refuse it): its sheet (--worksheet: a name, a number from 1, or empty
// for the first visible one), read whole. False for a text list (CSV, TSV), which is read as a
// stream; otherwise *sheet or *error is set. sheets, when given, gets the workbook's sheets in
// its order (a window's choice among them), even when the one asked for is not there.
bool ReadWorkbookList(const std::filesystem::path& path, std::string_view worksheet,
                      std::shared_ptr<const Sheet>* sheet, Error* error,
                      std::vector<SheetInfo>* sheets = nullptr);
// The widest row of a sheet (ListLayout::widestRecord) and its codes, as above for a text list.
std::size_t WidestSheetRow(const Sheet& sheet);
std::size_t CountSheetLines(std::shared_ptr<const Sheet> sheet, const ListLayout& layout,
                            SymbologyChoice runKind = std::nullopt);

}  // namespace codicebarre::lists
