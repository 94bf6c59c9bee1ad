#include "lists/list.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/check_digit.h"
#include "util/system_reason.h"
#include "util/unicode.h"

namespace codicebarre::lists {

bool ListReader::Fill() {
  if (eof_) return false;
  if (sheet_) {
    const std::size_t end = std::min(sheet_->rows.size(), sheet_row_ + 256);
    for (; sheet_row_ < end; ++sheet_row_) parser_.FeedRow(sheet_->rows[sheet_row_]);
    if (sheet_row_ == sheet_->rows.size()) {
      eof_ = true;
      parser_.Finish();
    }
    return true;
  }
  // Waits for one byte, then takes only what has already arrived: a pipe or FIFO whose writer
  // stays open must see its lines handled as they come, not after a whole chunk.
  std::streamsize got = 0;
  errno = 0;
  if (std::istream::traits_type::eq_int_type(in_->peek(), std::istream::traits_type::eof())) {
    eof_ = true;
  } else {
    got = in_->readsome(raw_.data(), static_cast<std::streamsize>(raw_.size()));
    // A stream that cannot tell what it holds still has the byte peek() saw.
    if (got == 0 && in_->good()) {
      in_->read(raw_.data(), 1);
      got = in_->gcount();
    }
  }
  // A workbook through a pipe is no text to read line by line; its file's name is (whole).
  if (!looked_ && got >= 8) {
    looked_ = true;
    if (KindOfListFile(std::string_view(raw_.data(), static_cast<std::size_t>(got))) !=
        FileKind::kText) {
      read_error_ = Error(
          "una cartella di lavoro (XLSX, ODS) non si legge dallo standard input né da una pipe: "
          "darne il nome a --batch");
      eof_ = true;
      return false;
    }
  }
  if (in_->bad()) {
    const int code = errno;
    read_error_ = code != 0 ? Error("errore di lettura: " + SystemReasonFromErrno(code),
                                    {code, std::generic_category()})
                            : Error("errore di lettura");
    eof_ = true;
    return false;
  }
  text_.clear();
  decoder_.Feed(std::string_view(raw_.data(), got > 0 ? static_cast<std::size_t>(got) : 0), &text_);
  if (eof_) decoder_.Finish(&text_);
  if (!decoder_.Failure().empty()) {
    // The records before the damage are read; a line cut by it is not.
    read_error_ = Error(decoder_.Failure());
    eof_ = true;
    parser_.Feed(text_);
    return true;
  }
  parser_.Feed(text_);
  if (eof_) parser_.Finish();
  return true;
}

namespace {}  // namespace

// A row whose code cell its own kind reads (an ISBN with hyphens, an element string, an add-on
// in its column), not only an EAN number: such a first row is a code, never a header.
bool ListReader::HoldsCode(const ListLine& line) const {
  if (!line.header.empty() || !line.error.empty()) return false;
  SymbologyChoice kind = run_kind_;
  if (!line.kind.empty() && !ParseSymbologyChoice(line.kind, &kind)) return false;
  const std::string code = line.addOn.empty() ? line.code : line.code + "+" + line.addOn;
  return !ReadCode(FromUtf8(code), kind).Refusal;
}

bool ListReader::Next(ListLine* line) {
  if (pending_) {
    *line = std::move(*pending_);
    pending_.reset();
    return true;
  }
  if (!NextRecord(line)) return false;
  if (!first_) return true;
  first_ = false;
  if (!detect_header_ || !line->header.empty() || !line->error.empty() || HoldsCode(*line))
    return true;
  // A title with digits in it ("EAN13") is no code: the next row tells.
  ListLine next;
  if (!NextRecord(&next)) return true;
  if (HoldsCode(next)) {
    ListLine header;
    header.number = line->number;
    header.header = line->name.empty() ? line->code : line->code + " " + line->name;
    *line = std::move(header);
  }
  pending_ = std::move(next);
  return true;
}

bool ListReader::NextRecord(ListLine* line) {
  ListRecord record;
  while (!parser_.Next(&record)) {
    if (!parser_.Failure().empty() || !Fill()) {
      // Columns the options ask for that the list does not have: a usage error.
      if (!read_error_ && !parser_.Failure().empty())
        read_error_ = Error(parser_.FailedOnColumns() ? ErrorKind::Usage : ErrorKind::InputRefused,
                            parser_.Failure());
      return false;
    }
  }
  line->number = record.number;
  line->code = std::move(record.code);
  line->name = std::move(record.name);
  line->texts = std::move(record.texts);
  line->kind = std::move(record.kind);
  line->addOn = std::move(record.addOn);
  line->error = std::move(record.error);
  line->shownCode = std::move(record.shownCode);
  line->header = std::move(record.header);
  line->warnings = std::move(record.warnings);
  line->fields = record.fields;
  line->codeFromNumber = record.codeFromNumber;
  return true;
}

std::size_t WidestListRecord(std::istream& in, const ListLayout& layout, ListEncoding encoding) {
  // Only the separator matters: every record is read as a code alone.
  ListLayout plain;
  plain.separator = layout.separator;
  plain.header = ListHeader::kNo;
  plain.name.reset();
  ListReader reader(in, plain, encoding);
  ListLine line;
  std::size_t widest = 0;
  while (reader.Next(&line)) widest = std::max(widest, line.fields);
  return widest;
}

std::size_t CountListLines(std::istream& in, const ListLayout& layout, ListEncoding encoding,
                           SymbologyChoice runKind) {
  ListReader reader(in, layout, encoding, runKind);
  ListLine line;
  std::size_t n = 0;
  while (reader.Next(&line)) n += line.header.empty();
  return n;
}

ListEncodingCheck CheckListEncoding(std::istream& in, ListEncoding asked) {
  ListEncodingCheck check;
  check.encoding = asked;
  ListTextDecoder decoder(asked);
  std::vector<char> raw(64 * 1024);
  std::string text;
  while (decoder.Failure().empty()) {
    in.read(raw.data(), static_cast<std::streamsize>(raw.size()));
    const std::streamsize got = in.gcount();
    if (in.bad()) break;  // the reading proper says why
    text.clear();
    decoder.Feed(std::string_view(raw.data(), static_cast<std::size_t>(got)), &text);
    if (got < static_cast<std::streamsize>(raw.size())) {
      decoder.Finish(&text);
      break;
    }
  }
  if (decoder.FailedOnMixedText() || (asked == ListEncoding::kDetect && decoder.IsWindows1252())) {
    // Not all UTF-8: the whole list is Windows-1252, including what read as UTF-8 before.
    check.encoding = ListEncoding::kWindows1252;
    check.note = kWindows1252Note;
    return check;
  }
  if (!decoder.Failure().empty()) check.error = Error(decoder.Failure());
  return check;
}

bool ReadWorkbookList(const std::filesystem::path& path, std::string_view worksheet,
                      std::shared_ptr<const Sheet>* sheet, Error* error,
                      std::vector<SheetInfo>* sheets) {
  if (sheets) sheets->clear();
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;  // the reading proper says why
  char head[4096];
  file.read(head, sizeof head);
  const FileKind kind =
      KindOfListFile(std::string_view(head, static_cast<std::size_t>(file.gcount())));
  if (kind == FileKind::kText) {
    // A name that says workbook on bytes that are none: refused, not read as text.
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (extension != ".xlsx" && extension != ".xlsm" && extension != ".ods" && extension != ".xls")
      return false;
    *error = Error("il nome dice cartella di lavoro (" + extension +
                   ") ma il contenuto non è XLSX né ODS");
    return true;
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxWorkbookFile) {
    *error = Error("la cartella di lavoro supera i 200 MB: salvare il foglio come CSV");
    return true;
  }
  file.clear();
  file.seekg(0);
  std::string bytes;
  if (!ec) bytes.reserve(static_cast<std::size_t>(size));
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) {
    *error = Error("errore di lettura");
    return true;
  }
  if (sheets) {
    if (Error why = ListSheets(bytes, sheets)) {
      *error = std::move(why);
      return true;
    }
  }
  auto read = std::make_shared<Sheet>();
  if (Error why = ReadSheet(bytes, worksheet, read.get())) {
    *error = std::move(why);
    return true;
  }
  *sheet = std::move(read);
  return true;
}

std::size_t WidestSheetRow(const Sheet& sheet) {
  std::size_t widest = 0;
  for (const SheetRow& row : sheet.rows) widest = std::max(widest, row.cells.size());
  return widest;
}

std::size_t CountSheetLines(std::shared_ptr<const Sheet> sheet, const ListLayout& layout,
                            SymbologyChoice runKind) {
  ListReader reader(std::move(sheet), layout, runKind);
  ListLine line;
  std::size_t n = 0;
  while (reader.Next(&line)) n += line.header.empty();
  return n;
}

}  // namespace codicebarre::lists
