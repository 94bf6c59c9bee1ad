#pragma once
// A list as spreadsheets write it (RFC 4180): records of fields split by ';', tab or ',', a field
// in double quotes may hold the separator, doubled quotes and line breaks. The parser is fed
// UTF-8 text in chunks of any size, so it sits on whatever reads and decodes the file, and it
// holds at most one record in memory.
//
// Decisions a list does not spell out:
// - The separator is the first of ';', tab, ',' found outside quotes in the first non-blank
//   record (';' first: Italian spreadsheets write "5901234123457;Pasta;1,99" because ',' is the
//   decimal comma). While no record holds any of them, each is one field, and a later one decides.
// - A field is quoted when its first non-blank character is '"'; blanks outside the quotes are
//   dropped. Inside, '""' is a quote; a closing quote followed by anything but blanks and the
//   separator is a malformed record. A '"' inside an unquoted field is an ordinary character
//   (hand-written lists say 'Schermo 24"').
// - A quoted field may span lines, as a spreadsheet cell with a line break does, within
//   kMaxListRecord bytes for the whole record. A quote left open at the end of the list or past
//   that size, or a malformed record, refuses only the line where the record began; the lines
//   after it are read again as records of their own, so one stray quote loses one line.
// - Lines end with LF, CRLF or CR (older spreadsheets on the Mac), mixed or not; a UTF-8
//   byte-order mark at the start is dropped. Lines holding nothing but blanks, and records whose
//   fields are all empty (a spreadsheet's empty row,
//   ";;;"), are skipped.
// - A record whose code field is empty is refused ("codice vuoto"): in a list it is a cell left
//   empty by mistake, not a code to draw.
// - The header is the first record when its code field holds no digit at all, or when asked for;
//   it is given back once (ListRecord::header) so that the report can show what was skipped.
// - Columns given by number must exist in the first record, and titles in the header (compared
//   in Unicode normal form, without regard to case): otherwise reading stops there, before any
//   code is drawn. An optional column (symbology, add-on, text) given by number may lie beyond
//   the first record when another record of the list reaches it (ListLayout::widestRecord); a
//   shorter record's missing optional cells are empty, a missing code cell refuses the record.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lists/workbook.h"
#include "util/error.h"

namespace codicebarre::lists {

// Longer records are refused rather than held; no code or file name comes near it.
inline constexpr std::size_t kMaxListRecord = 4096;
// A "line" this long is no list at all (a binary file, /dev/zero): reading stops there.
inline constexpr std::size_t kMaxListLineScan = std::size_t{1} << 20;

enum class ListSeparator { kDetect, kSemicolon, kTab, kComma };
enum class ListHeader { kDetect, kYes, kNo };

// A column by its number (from 1) or, when number is 0, by its title in the header row.
struct ListColumn {
  std::size_t number = 0;
  std::string title;
};

// How to read the columns: --separator, --header and --columns.
struct ListLayout {
  ListSeparator separator = ListSeparator::kDetect;
  ListHeader header = ListHeader::kDetect;
  ListColumn code{1, {}};
  std::optional<ListColumn> name = ListColumn{2, {}};  // a missing field gives no name
  std::string columnsGiven;  // --columns as typed; empty when it was not given
  // Labels' text lines (--text-columns), in order; a missing field gives an empty line.
  std::vector<ListColumn> text;
  // The symbology of each row (--symbology-column: "upc-e", "isbn"...; empty: -s) and its
  // add-on's digits (--addon-column, drawn as after "+"); a missing field gives none.
  std::optional<ListColumn> kind;
  std::optional<ListColumn> addOn;
  // The most fields any record of the whole list has, when it was counted beforehand (a list in
  // a file); 0: only the first record is known when the columns are checked.
  std::size_t widestRecord = 0;
};

// Whether the layout asks for an optional column by number (--symbology-column, --addon-column,
// --text-columns), which the list's widest record must reach.
bool AsksOptionalColumnByNumber(const ListLayout& layout);

// "--separator": ";", ",", "tab" (any case) or a tab character.
Error ParseListSeparator(std::string_view text, ListSeparator* separator);
// "--header": yes/si/sì or no, any case.
Error ParseListHeader(std::string_view text, ListHeader* header);
// "--columns": the code's column, then optionally the name's, as numbers or header titles:
// "3", "3,1", "EAN,Descrizione". Without a name column the names come from the codes.
Error ParseListColumns(std::string_view text, ListLayout* layout);
// "--text-columns": up to two columns (numbers or titles) whose fields are a label's text lines.
Error ParseTextColumns(std::string_view text, ListLayout* layout);
// "--symbology-column", "--addon-column": one column, a number or a title.
Error ParseOneColumn(std::string_view option, std::string_view text,
                     std::optional<ListColumn>* column);
// What the options cannot say one by one: titles need the header row, so not --header no.
Error CheckListLayout(const ListLayout& layout);

struct ListRecord {
  std::size_t number = 0;          // the line where the record begins, from 1
  std::string code;                // without blanks around it, UTF-8
  std::string name;                // without blanks around it; empty when absent
  std::vector<std::string> texts;  // the text columns' fields, without blanks around them
  std::string kind;                // the symbology column's field; empty when absent
  std::string addOn;               // the add-on column's field; empty when absent
  std::string error;               // set when the record is refused (code and name are then empty)
  std::string shownCode;  // a refused record's code field as far as it reads, for the message
  std::string header;     // set for the skipped header row: its text (nothing else is set)
  std::vector<std::string> warnings;  // things changed on the way ("spazi tolti ...")
  std::size_t fields = 0;             // how many fields the record has (the header's too)
  // The code came from a workbook's numeric cell (its digits): leading zeros may be lost.
  bool codeFromNumber = false;
};

class CsvListParser {
 public:
  explicit CsvListParser(ListLayout layout = {}) : layout_(std::move(layout)) {}

  // The next piece of the text, split anywhere (inside a line or a character). It is parsed
  // as Next() asks, so what is held never grows beyond this piece and one record.
  void Feed(std::string_view text);
  // No more text: a last line without its line break counts, a quote still open is refused.
  void Finish();
  // A workbook's row, already in cells, in place of text (a list is fed one way or the other).
  // Its cells' text is taken as fields; a numeric code cell gives its digits, and a code cell
  // holding a number with decimals is refused.
  void FeedRow(const SheetRow& row);
  // The next record, in list order; false when the text fed so far holds no complete one
  // (feed more, or after Finish(): the list is over).
  bool Next(ListRecord* record);

  // The separator in use: ';', '\t' or ','; 0 while no line has shown one.
  char Separator() const { return separator_; }
  // Set when reading stopped: a column title that the header lacks, or a line without end
  // (kMaxListLineScan). No record follows then.
  const std::string& Failure() const { return failure_; }
  // The failure is --columns asking for what the list's first row does not have: a wrong
  // option value rather than a damaged list.
  bool FailedOnColumns() const { return failedOnColumns_; }
  // Bytes held between calls, for the bound on memory: a record at most, plus what Next() has
  // not taken.
  std::size_t HeldBytes() const;

 private:
  struct Line {
    std::size_t number = 0;
    std::string text;
    bool tooLong = false;
  };

  // Moves the next whole line of the input to todo_; false when there is none yet.
  bool TakeLine();
  void EndLine();
  void Step();
  // Parses the held lines as one record: emits it, waits for more lines or, when it cannot
  // be read, refuses its first line and puts the others back in front of todo_.
  void Settle(bool atEnd);
  void Fail(std::string why);
  void Refuse(std::size_t number, std::string why);
  void Emit(std::size_t number, std::string text, const std::vector<std::string>& fields,
            const std::vector<bool>& outerBlanks);
  void ResolveTitles(const std::vector<std::string>& fields);
  // The code's cell of a line that cannot be parsed, as far as it reads.
  std::string ShownCode(std::string_view line) const;

  ListLayout layout_;
  char separator_ = 0;
  std::string input_;  // text fed and not yet split into lines, from inputPos_
  std::size_t inputPos_ = 0;
  bool finished_ = false;
  std::string line_;  // the physical line being read, at most kMaxListRecord + 1 bytes
  bool lineTooLong_ = false;
  bool afterCr_ = false;         // the last line ended with CR: an LF next is part of its end
  std::size_t lineScanned_ = 0;  // bytes of it seen, kept or not
  std::size_t lineNumber_ = 0;
  std::deque<Line> todo_;   // lines waiting to be parsed
  std::vector<Line> held_;  // the lines of a record whose quote is still open
  bool firstRecord_ = true;
  std::string failure_;
  bool failedOnColumns_ = false;
  std::string shownCode_;  // for the record Refuse is about to give
  std::deque<ListRecord> ready_;
  const std::vector<Cell>* cells_ = nullptr;  // the row FeedRow is giving
};

}  // namespace codicebarre::lists
