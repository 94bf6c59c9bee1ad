#include "lists/csv.h"

#include <algorithm>
#include <charconv>

#include "lists/fold.h"
#include "util/unicode.h"

namespace codicebarre::lists {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

char SeparatorChar(ListSeparator separator) {
  switch (separator) {
    case ListSeparator::kSemicolon:
      return ';';
    case ListSeparator::kTab:
      return '\t';
    case ListSeparator::kComma:
      return ',';
    case ListSeparator::kDetect:
      break;
  }
  return 0;
}

bool IsSeparatorCandidate(char c) {
  return c == ';' || c == '\t' || c == ',';
}

// Blanks around a value: spaces, tabs and the no-break space that text copied from a web page
// or a formatted cell brings along.
std::string_view Trim(std::string_view s) {
  for (;;) {
    if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
      s.remove_prefix(1);
    } else if (s.starts_with(kNoBreakSpace)) {
      s.remove_prefix(kNoBreakSpace.size());
    } else {
      break;
    }
  }
  for (;;) {
    if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
      s.remove_suffix(1);
    } else if (s.ends_with(kNoBreakSpace)) {
      s.remove_suffix(kNoBreakSpace.size());
    } else {
      break;
    }
  }
  return s;
}

bool UsesTitles(const ListLayout& layout) {
  return layout.code.number == 0 || (layout.name && layout.name->number == 0) ||
         std::any_of(layout.text.begin(), layout.text.end(),
                     [](const ListColumn& c) { return c.number == 0; }) ||
         (layout.kind && layout.kind->number == 0) || (layout.addOn && layout.addOn->number == 0);
}

bool HasDigit(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first of ';', tab, ',' outside quotes, in that order of preference; 0 for none. A quote
// opens only where a field may begin, so 'Schermo 24"' does not hide what follows it.
char DetectSeparator(std::string_view line) {
  bool seen[3] = {false, false, false};
  bool fieldStart = true;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (IsSeparatorCandidate(c)) {
      seen[c == ';' ? 0 : c == '\t' ? 1 : 2] = true;
      fieldStart = true;
    } else if (c == '"' && fieldStart) {
      // Skips the quoted text, doubled quotes included.
      std::size_t close = line.find('"', i + 1);
      while (close != std::string_view::npos && close + 1 < line.size() && line[close + 1] == '"')
        close = line.find('"', close + 2);
      if (close == std::string_view::npos) break;
      i = close;
      fieldStart = false;
    } else if (c != ' ') {
      fieldStart = false;
    }
  }
  return seen[0] ? ';' : seen[1] ? '\t' : seen[2] ? ',' : '\0';
}

enum class Parsed { kComplete, kOpen, kMalformed };

// Splits a record (its lines joined by LF) into fields; separator 0: one field.
// outerBlanks[i] tells whether a quoted field had blanks outside its quotes.
Parsed SplitFields(std::string_view s, char separator, std::vector<std::string>* fields,
                   std::vector<bool>* outerBlanks) {
  fields->clear();
  outerBlanks->clear();
  const auto blank = [separator](char c) { return (c == ' ' || c == '\t') && c != separator; };
  std::size_t i = 0;
  for (;;) {
    std::size_t j = i;
    while (j < s.size() && blank(s[j])) ++j;
    if (j < s.size() && s[j] == '"') {
      std::string value;
      std::size_t k = j + 1;
      for (;;) {
        const std::size_t quote = s.find('"', k);
        if (quote == std::string_view::npos) return Parsed::kOpen;
        value.append(s.substr(k, quote - k));
        if (quote + 1 < s.size() && s[quote + 1] == '"') {
          value.push_back('"');
          k = quote + 2;
          continue;
        }
        k = quote + 1;
        break;
      }
      std::size_t m = k;
      while (m < s.size() && blank(s[m])) ++m;
      fields->push_back(std::move(value));
      outerBlanks->push_back(j > i || m > k);
      if (m == s.size()) return Parsed::kComplete;
      if (separator == 0 || s[m] != separator) return Parsed::kMalformed;
      i = m + 1;
      continue;
    }
    const std::size_t end = separator ? s.find(separator, i) : std::string_view::npos;
    fields->emplace_back(s.substr(i, end == std::string_view::npos ? s.size() - i : end - i));
    outerBlanks->push_back(false);
    if (end == std::string_view::npos) return Parsed::kComplete;
    i = end + 1;
  }
}

}  // namespace

Error ParseListSeparator(std::string_view text, ListSeparator* separator) {
  const std::string lower = AsciiLower(text);
  if (lower == ";") {
    *separator = ListSeparator::kSemicolon;
  } else if (lower == ",") {
    *separator = ListSeparator::kComma;
  } else if (lower == "tab" || lower == "\t") {
    *separator = ListSeparator::kTab;
  } else {
    return Error("--separator vuole \";\", \",\" o tab, non \"" + std::string(text) + "\"");
  }
  return {};
}

Error ParseListHeader(std::string_view text, ListHeader* header) {
  const std::string lower = AsciiLower(text);
  if (lower == "yes" || lower == "si" || lower == "s\xC3\xAC" || lower == "s\xC3\x8C") {
    *header = ListHeader::kYes;
  } else if (lower == "no") {
    *header = ListHeader::kNo;
  } else {
    return Error("--header vuole yes o no, non \"" + std::string(text) + "\"");
  }
  return {};
}

namespace {

// The columns as --columns takes them, refusals worded for the option that gave them.
Error ParseColumns(std::string_view option, std::string_view text, ListLayout* layout) {
  const std::string name(option);
  std::vector<ListColumn> columns;
  std::string_view rest = text;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view part = Trim(rest.substr(0, comma));
    ListColumn column;
    if (part.empty()) return Error(name + ": colonna vuota in \"" + std::string(text) + "\"");
    if (std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        ((part.front() == '-' || part.front() == '+') && part.size() > 1 &&
         std::all_of(part.begin() + 1, part.end(), [](char c) { return c >= '0' && c <= '9'; }))) {
      // A signed number is no title a header would have: "-1" is a column number out of range.
      if (part.front() == '-' || part.front() == '+')
        return Error(name + ": colonna " + std::string(part) + " fuori misura (da 1 a " +
                     std::to_string(kMaxListRecord + 1) + ")");
      const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), column.number);
      // A record of kMaxListRecord bytes has at most one field more than that.
      if (ec != std::errc() || column.number < 1 || column.number > kMaxListRecord + 1)
        return Error(name + ": colonna " + std::string(part) + " fuori misura (da 1 a " +
                     std::to_string(kMaxListRecord + 1) + ")");
    } else {
      column.title = std::string(part);
    }
    columns.push_back(std::move(column));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (columns.size() > 2)
    return Error(name + " vuole la colonna del codice e, se serve, quella del nome, non \"" +
                 std::string(text) + "\"");
  if (columns.size() == 2 && columns[0].number == columns[1].number &&
      FoldForComparison(columns[0].title) == FoldForComparison(columns[1].title))
    return Error(name + ": il codice e il nome non possono stare nella stessa colonna");
  layout->code = columns[0];
  layout->name.reset();
  if (columns.size() == 2) layout->name = columns[1];
  layout->columnsGiven = std::string(text);
  return {};
}

}  // namespace

Error ParseListColumns(std::string_view text, ListLayout* layout) {
  return ParseColumns("--columns", text, layout);
}

Error ParseOneColumn(std::string_view option, std::string_view text,
                     std::optional<ListColumn>* column) {
  ListLayout parsed;
  if (text.find(',') != std::string_view::npos)
    return Error(std::string(option) + " vuole una colonna sola, non \"" + std::string(text) +
                 "\"");
  if (Error e = ParseColumns(option, text, &parsed)) return e;
  *column = parsed.code;
  return {};
}

Error ParseTextColumns(std::string_view text, ListLayout* layout) {
  // The same columns as --columns takes: numbers from 1 or titles, comma-separated.
  ListLayout parsed;
  std::string_view rest = text;
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t comma = rest.find(',');
    parts.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (parts.size() > 2)
    return Error("--text-columns vuole al più due colonne (nome e prezzo), non \"" +
                 std::string(text) + "\"");
  layout->text.clear();
  for (const std::string_view part : parts) {
    if (Error e = ParseColumns("--text-columns", part, &parsed)) return e;
    layout->text.push_back(parsed.code);
  }
  return {};
}

bool AsksOptionalColumnByNumber(const ListLayout& layout) {
  const auto numbered = [](const std::optional<ListColumn>& c) { return c && c->number != 0; };
  return numbered(layout.kind) || numbered(layout.addOn) ||
         std::any_of(layout.text.begin(), layout.text.end(),
                     [](const ListColumn& c) { return c.number != 0; });
}

Error CheckListLayout(const ListLayout& layout) {
  if (UsesTitles(layout) && layout.header == ListHeader::kNo)
    return Error("--columns con i titoli delle colonne vuole l'intestazione, non --header no");
  return {};
}

void CsvListParser::Feed(std::string_view text) {
  if (finished_ || !failure_.empty()) return;
  if (inputPos_ == input_.size()) {
    input_.clear();
  } else {
    input_.erase(0, inputPos_);
  }
  inputPos_ = 0;
  input_.append(text);
}

void CsvListParser::FeedRow(const SheetRow& row) {
  std::vector<std::string> fields;
  fields.reserve(row.cells.size());
  std::string text;
  for (const Cell& cell : row.cells) {
    if (!fields.empty()) text += ';';
    text += cell.text;
    fields.push_back(cell.text);
  }
  cells_ = &row.cells;
  Emit(row.number, std::move(text), fields, std::vector<bool>(fields.size(), false));
  cells_ = nullptr;
}

void CsvListParser::Finish() {
  finished_ = true;
}

std::size_t CsvListParser::HeldBytes() const {
  std::size_t bytes = input_.size() - inputPos_ + line_.size();
  for (const Line& line : todo_) bytes += line.text.size();
  for (const Line& line : held_) bytes += line.text.size();
  for (const ListRecord& record : ready_)
    bytes += record.code.size() + record.name.size() + record.header.size();
  return bytes;
}

bool CsvListParser::Next(ListRecord* record) {
  for (;;) {
    if (!ready_.empty()) {
      *record = std::move(ready_.front());
      ready_.pop_front();
      return true;
    }
    if (!failure_.empty()) return false;
    if (!todo_.empty()) {
      Step();
    } else if (TakeLine()) {
      continue;
    } else if (finished_ && !held_.empty()) {
      Settle(true);
    } else {
      return false;
    }
  }
}

bool CsvListParser::TakeLine() {
  if (!failure_.empty()) return false;
  // The LF of a CRLF whose CR ended the line before.
  if (afterCr_ && inputPos_ < input_.size()) {
    afterCr_ = false;
    if (input_[inputPos_] == '\n') ++inputPos_;
  }
  if (inputPos_ < input_.size()) {
    // CR, LF or CRLF, mixed as lists pasted together from several programs have them.
    const std::size_t newline = input_.find_first_of("\r\n", inputPos_);
    const std::size_t until = newline == std::string::npos ? input_.size() : newline;
    const std::size_t room = kMaxListRecord + 1 - std::min(line_.size(), kMaxListRecord + 1);
    const std::size_t take = std::min(until - inputPos_, room);
    line_.append(input_, inputPos_, take);
    if (until - inputPos_ > take) lineTooLong_ = true;
    lineScanned_ += until - inputPos_;
    if (lineScanned_ > kMaxListLineScan) {
      failure_ = "riga " + std::to_string(lineNumber_ + 1) + " oltre " +
                 std::to_string(kMaxListLineScan >> 20) +
                 " MiB senza un a capo: non sembra un elenco di codici, lettura interrotta";
      input_.clear();
      inputPos_ = 0;
      line_.clear();
      return false;
    }
    if (newline == std::string::npos) {
      inputPos_ = input_.size();
      return TakeLine();
    }
    afterCr_ = input_[newline] == '\r';
    inputPos_ = newline + 1;
    EndLine();
    return true;
  }
  if (finished_ && (!line_.empty() || lineTooLong_)) {
    EndLine();
    return true;
  }
  return false;
}

void CsvListParser::EndLine() {
  ++lineNumber_;
  Line line{lineNumber_, std::move(line_), lineTooLong_};
  line_.clear();
  lineTooLong_ = false;
  lineScanned_ = 0;
  // An editor's byte-order mark is not part of the first code.
  if (line.number == 1 && line.text.starts_with(kByteOrderMark))
    line.text.erase(0, kByteOrderMark.size());
  if (line.text.size() > kMaxListRecord) line.tooLong = true;
  todo_.push_back(std::move(line));
}

void CsvListParser::Step() {
  Line line = std::move(todo_.front());
  todo_.pop_front();
  if (held_.empty()) {
    if (line.tooLong) {
      Refuse(line.number,
             "riga troppo lunga (oltre " + std::to_string(kMaxListRecord) + " caratteri)");
      return;
    }
    if (Trim(line.text).empty()) return;
  }
  held_.push_back(std::move(line));
  Settle(false);
}

void CsvListParser::Settle(bool atEnd) {
  if (held_.empty()) return;
  std::size_t size = held_.size() - 1;  // the line breaks between them
  bool tooLong = false;
  for (const Line& line : held_) {
    size += line.text.size();
    tooLong = tooLong || line.tooLong;
  }
  if (tooLong || size > kMaxListRecord) {
    Fail("virgolette aperte e non chiuse entro " + std::to_string(kMaxListRecord) + " caratteri");
    return;
  }
  std::string text = held_[0].text;
  for (std::size_t i = 1; i < held_.size(); ++i) {
    text.push_back('\n');
    text += held_[i].text;
  }
  // Until a record has shown the separator, each one is looked at whole: a quoted cell may
  // break the line before the separator comes.
  char separator = separator_;
  if (separator == 0)
    separator = layout_.separator == ListSeparator::kDetect ? DetectSeparator(text)
                                                            : SeparatorChar(layout_.separator);
  std::vector<std::string> fields;
  std::vector<bool> outerBlanks;
  switch (SplitFields(text, separator, &fields, &outerBlanks)) {
    case Parsed::kComplete: {
      const std::size_t number = held_[0].number;
      held_.clear();
      separator_ = separator;
      Emit(number, std::move(text), fields, outerBlanks);
      return;
    }
    case Parsed::kOpen:
      if (atEnd) Fail("virgolette aperte e non chiuse");
      return;
    case Parsed::kMalformed:
      // Over several lines the quote that opened the record is the likelier fault.
      Fail(held_.size() > 1
               ? "virgolette aperte e non chiuse"
               : "virgolette fuori posto (dentro un campo tra virgolette \" si scrive \"\")");
      return;
  }
}

void CsvListParser::Fail(std::string why) {
  const std::size_t number = held_[0].number;
  shownCode_ = ShownCode(held_[0].text);
  // The lines after the first go back in front of the queue, in their order, to be read again.
  for (std::size_t i = held_.size(); i-- > 1;) todo_.push_front(std::move(held_[i]));
  held_.clear();
  Refuse(number, std::move(why));
}

void CsvListParser::Refuse(std::size_t number, std::string why) {
  if (firstRecord_) {
    firstRecord_ = false;
    if (UsesTitles(layout_)) {
      failure_ = "intestazione illeggibile alla riga " + std::to_string(number) + ": " + why;
      return;
    }
  }
  ListRecord record;
  record.number = number;
  record.error = std::move(why);
  record.shownCode = std::move(shownCode_);
  shownCode_.clear();
  ready_.push_back(std::move(record));
}

std::string CsvListParser::ShownCode(std::string_view line) const {
  // The line split without regard to quotes: the code's cell as the user sees it in the file.
  char separator = separator_;
  if (separator == 0)
    separator = layout_.separator == ListSeparator::kDetect ? DetectSeparator(line)
                                                            : SeparatorChar(layout_.separator);
  // A quote left open hides the separators from the detection: the first there is, then.
  if (separator == 0 && layout_.separator == ListSeparator::kDetect)
    for (const char candidate : {';', '\t', ','})
      if (line.find(candidate) != std::string_view::npos) {
        separator = candidate;
        break;
      }
  const std::size_t column = layout_.code.number == 0 ? 0 : layout_.code.number - 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < column; ++i) {
    const std::size_t next = separator ? line.find(separator, start) : std::string_view::npos;
    if (next == std::string_view::npos) return {};
    start = next + 1;
  }
  const std::size_t end = separator ? line.find(separator, start) : std::string_view::npos;
  std::string_view cell =
      Trim(line.substr(start, end == std::string_view::npos ? end : end - start));
  if (cell.starts_with('"')) cell.remove_prefix(1);
  if (cell.ends_with('"')) cell.remove_suffix(1);
  return std::string(Trim(cell));
}

void CsvListParser::Emit(std::size_t number, std::string text,
                         const std::vector<std::string>& fields,
                         const std::vector<bool>& outerBlanks) {
  if (std::all_of(fields.begin(), fields.end(),
                  [](const std::string& field) { return Trim(field).empty(); }))
    return;
  if (firstRecord_) {
    firstRecord_ = false;
    const bool titles = UsesTitles(layout_);
    bool header = layout_.header == ListHeader::kYes || titles;
    if (layout_.header == ListHeader::kDetect && !titles) {
      const std::size_t column = layout_.code.number - 1;
      header = column >= fields.size() || !HasDigit(fields[column]);
    }
    // Optional columns given by number that no record reaches: a wrong option, not a short row.
    {
      const std::size_t width = std::max(fields.size(), layout_.widestRecord);
      std::vector<std::pair<std::string, std::size_t>> optional;
      if (layout_.kind) optional.emplace_back("--symbology-column", layout_.kind->number);
      if (layout_.addOn) optional.emplace_back("--addon-column", layout_.addOn->number);
      for (const ListColumn& column : layout_.text)
        optional.emplace_back("--text-columns", column.number);
      for (const auto& [option, wanted] : optional) {
        if (wanted <= width) continue;
        const auto columns = [](std::size_t n) {
          return n == 1 ? std::string("una sola colonna") : std::to_string(n) + " colonne";
        };
        failedOnColumns_ = true;
        failure_ = option + " " + std::to_string(wanted) + ": " +
                   (layout_.widestRecord ? "le righe dell'elenco hanno al più " + columns(width)
                                         : "la prima riga dell'elenco (riga " +
                                               std::to_string(number) + ") ha " + columns(width)) +
                   ", non " + std::to_string(wanted);
        return;
      }
    }
    if (!titles && !layout_.columnsGiven.empty()) {
      // Columns the user gave by number that the list does not have: nothing to read.
      std::size_t wanted = layout_.code.number;
      if (layout_.name) wanted = std::max(wanted, layout_.name->number);
      if (wanted > fields.size()) {
        failedOnColumns_ = true;
        failure_ = "--columns " + layout_.columnsGiven + ": la prima riga dell'elenco (riga " +
                   std::to_string(number) + ") ha " +
                   (fields.size() == 1 ? std::string("una sola colonna")
                                       : std::to_string(fields.size()) + " colonne") +
                   ", non " + std::to_string(wanted);
        return;
      }
    }
    if (header) {
      if (titles) ResolveTitles(fields);
      if (!failure_.empty()) return;
      ListRecord record;
      record.number = number;
      record.fields = fields.size();
      record.header = std::move(text);
      ready_.push_back(std::move(record));
      return;
    }
  }

  ListRecord record;
  record.number = number;
  record.fields = fields.size();
  const std::size_t codeColumn = layout_.code.number - 1;
  if (codeColumn >= fields.size()) {
    record.error = "manca la colonna " + std::to_string(layout_.code.number) + " del codice";
    ready_.push_back(std::move(record));
    return;
  }
  const std::string_view code = Trim(fields[codeColumn]);
  // The window draws an empty code as typed; in a list it is a cell left empty by mistake.
  if (code.empty()) {
    record.error = "codice vuoto";
    ready_.push_back(std::move(record));
    return;
  }
  if (code.size() != fields[codeColumn].size() || outerBlanks[codeColumn])
    record.warnings.emplace_back("spazi tolti intorno al codice");
  record.code = std::string(code);
  if (cells_ && codeColumn < cells_->size() && (*cells_)[codeColumn].number) {
    const Cell& cell = (*cells_)[codeColumn];
    if (!cell.whole) {
      record.code.clear();
      record.shownCode = cell.text;
      record.error = "il codice è un numero con decimali (" + cell.text +
                     "): nel foglio di calcolo scrivere il codice senza decimali";
      ready_.push_back(std::move(record));
      return;
    }
    record.code = cell.digits;
    record.codeFromNumber = true;
  }
  // The default name column gives way to a symbology or add-on column in its place.
  const auto taken = [this](std::size_t number) {
    return (layout_.kind && layout_.kind->number == number) ||
           (layout_.addOn && layout_.addOn->number == number);
  };
  if (layout_.name && layout_.name->number - 1 < fields.size() && !taken(layout_.name->number))
    record.name = std::string(Trim(fields[layout_.name->number - 1]));
  for (const ListColumn& column : layout_.text)
    record.texts.emplace_back(column.number - 1 < fields.size()
                                  ? std::string(Trim(fields[column.number - 1]))
                                  : std::string());
  if (layout_.kind && layout_.kind->number - 1 < fields.size())
    record.kind = std::string(Trim(fields[layout_.kind->number - 1]));
  if (layout_.addOn && layout_.addOn->number - 1 < fields.size())
    record.addOn = std::string(Trim(fields[layout_.addOn->number - 1]));
  ready_.push_back(std::move(record));
}

void CsvListParser::ResolveTitles(const std::vector<std::string>& fields) {
  const auto find = [&fields](ListColumn* column) -> bool {
    if (column->number != 0) return true;
    const std::string wanted = FoldForComparison(Trim(column->title));
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (FoldForComparison(Trim(fields[i])) == wanted) {
        column->number = i + 1;
        return true;
      }
    }
    return false;
  };
  std::vector<ListColumn*> columns = {&layout_.code, layout_.name ? &*layout_.name : nullptr};
  for (ListColumn& column : layout_.text) columns.push_back(&column);
  if (layout_.kind) columns.push_back(&*layout_.kind);
  if (layout_.addOn) columns.push_back(&*layout_.addOn);
  for (ListColumn* column : columns) {
    if (column && !find(column)) {
      std::string titles;
      for (const std::string& field : fields) {
        if (!titles.empty()) titles += ", ";
        titles += "\"" + std::string(Trim(field)) + "\"";
      }
      failedOnColumns_ = true;
      const bool text =
          column >= layout_.text.data() && column < layout_.text.data() + layout_.text.size();
      const std::string option = text                                       ? "--text-columns"
                                 : layout_.kind && column == &*layout_.kind ? "--symbology-column"
                                 : layout_.addOn && column == &*layout_.addOn
                                     ? "--addon-column"
                                     : "--columns " + layout_.columnsGiven;
      failure_ = option + ": la colonna \"" + column->title + "\" non è nell'intestazione (" +
                 titles + ")";
      return;
    }
  }
}

}  // namespace codicebarre::lists
