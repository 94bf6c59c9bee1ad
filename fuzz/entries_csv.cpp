#include <string>
#include <string_view>
#include <vector>

#include "fuzz/entries.h"
#include "lists/csv.h"
#include "lists/list_text.h"

namespace codicebarre::fuzz {
namespace {

using lists::CsvListParser;
using lists::ListRecord;

bool IsBlankByte(char c) {
  return c == ' ' || c == '\t';
}

bool SameRecords(const std::vector<ListRecord>& a, const std::vector<ListRecord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].number != b[i].number || a[i].code != b[i].code || a[i].name != b[i].name ||
        a[i].error != b[i].error || a[i].header != b[i].header || a[i].warnings != b[i].warnings)
      return false;
  }
  return true;
}

// Feeds the text whole (chunk 0) or in pieces of the given size, taking records as they come.
std::string ReadAll(const lists::ListLayout& layout, std::string_view text, std::size_t chunk,
                    std::vector<ListRecord>* records, std::string* failure) {
  CsvListParser parser(layout);
  ListRecord record;
  const std::size_t step = chunk == 0 ? std::max<std::size_t>(text.size(), 1) : chunk;
  for (std::size_t at = 0;; at += step) {
    if (at < text.size()) {
      parser.Feed(text.substr(at, step));
    } else {
      parser.Finish();
    }
    while (parser.Next(&record)) records->push_back(record);
    // What is held is the piece just fed and one record, whatever the list looks like.
    if (parser.HeldBytes() > step + 2 * lists::kMaxListRecord + 2)
      return "parser holds more than a piece and a record";
    if (at >= text.size()) break;
  }
  *failure = parser.Failure();
  const char separator = parser.Separator();
  if (separator != 0 && separator != ';' && separator != '\t' && separator != ',')
    return "separator outside ; tab ,";
  return {};
}

std::string CheckRecords(std::string_view text, const std::vector<ListRecord>& records) {
  std::size_t lines = 1;
  // CR, LF and CRLF each end one line.
  for (std::size_t i = 0; i < text.size(); ++i)
    lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  std::size_t last = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ListRecord& r = records[i];
    if (r.number <= last || r.number > lines) return "record numbers out of order or range";
    last = r.number;
    if (!r.header.empty() && (i != 0 || !r.code.empty() || !r.name.empty() || !r.error.empty()))
      return "header not alone or not first";
    if (!r.error.empty() && (!r.code.empty() || !r.name.empty()))
      return "refused record still carries a code or name";
    if (r.code.size() > lists::kMaxListRecord || r.name.size() > lists::kMaxListRecord)
      return "field longer than a record may be";
    if (!r.code.empty() && (IsBlankByte(r.code.front()) || IsBlankByte(r.code.back())))
      return "code keeps blanks around it";
  }
  return {};
}

// The alphabet of the written cells: separators, quotes, blanks, line breaks, digits, letters,
// a no-break space and an accented letter, each whole.
constexpr std::string_view kPieces[] = {"0", "5",  "9",  "a",        "Z",        " ", "\t", ";",
                                        ",", "\"", "\n", "\xC2\xA0", "\xC3\xA8", "-", ".",  "/"};

std::string_view Trim(std::string_view s) {
  for (;;) {
    if (!s.empty() && IsBlankByte(s.front())) {
      s.remove_prefix(1);
    } else if (s.starts_with("\xC2\xA0")) {
      s.remove_prefix(2);
    } else if (!s.empty() && IsBlankByte(s.back())) {
      s.remove_suffix(1);
    } else if (s.ends_with("\xC2\xA0")) {
      s.remove_suffix(2);
    } else {
      return s;
    }
  }
}

// The bytes decoded whole or in pieces of the given size; the text and the failure must not
// depend on the pieces.
std::string Decode(std::string_view bytes, lists::ListEncoding encoding, std::size_t chunk,
                   std::string* text, std::string* failure) {
  std::string whole, pieces;
  std::string failures[2];
  for (int pass = 0; pass < 2; ++pass) {
    lists::ListTextDecoder decoder(encoding);
    std::string& out = pass == 0 ? whole : pieces;
    const std::size_t step = pass == 0 ? std::max<std::size_t>(bytes.size(), 1) : chunk;
    for (std::size_t at = 0; at < bytes.size(); at += step)
      decoder.Feed(bytes.substr(at, step), &out);
    decoder.Finish(&out);
    failures[pass] = decoder.Failure();
    if (failures[pass].empty() && !decoder.TakeNote().empty() && !decoder.IsWindows1252())
      return "a note without Windows-1252";
    if (!failures[pass].empty() && !failures[pass].starts_with("riga "))
      return "a decoding failure without its line";
  }
  if (failures[0] != failures[1]) return "decoding fails differently in pieces";
  if (failures[0].empty() && whole != pieces) return "decoded text depends on the pieces";
  *text = std::move(whole);
  *failure = failures[0];
  return {};
}

// The UTF-8 text in an encoding a spreadsheet saves: 0 UTF-8, 1 UTF-8 with a mark, 2 UTF-16 LE
// and 3 UTF-16 BE with marks, 4 Windows-1252 (the pieces' characters all have a byte there).
std::string Encode(const std::string& text, int encoding) {
  if (encoding == 0) return text;
  if (encoding == 1) return "\xEF\xBB\xBF" + text;
  std::u16string units;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      units.push_back(c);
      i += 1;
    } else {  // the pieces hold only two-byte characters
      units.push_back(static_cast<char16_t>(((c & 0x1F) << 6) | (text[i + 1] & 0x3F)));
      i += 2;
    }
  }
  std::string out = encoding == 2 ? "\xFF\xFE" : encoding == 3 ? "\xFE\xFF" : "";
  for (const char16_t u : units) {
    if (encoding == 4) {
      out += static_cast<char>(u);
      continue;
    }
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += encoding == 2 ? lo : hi;
    out += encoding == 2 ? hi : lo;
  }
  return out;
}

// A table made from the bytes is written as a spreadsheet would write it, in one of the encodings
// and line ends spreadsheets use, and read back: every cell must come back as it was (trimmed,
// for the code and name).
std::string RoundTrip(Input data, std::uint8_t mode, std::size_t chunk) {
  const char separators[] = {';', '\t', ','};
  const char separator = separators[mode % 3];
  const bool swapped = (mode & 4) != 0;  // --columns 2,1
  const bool detect = (mode & 8) != 0;
  std::vector<std::vector<std::string>> rows;
  std::size_t pos = 0;
  while (pos < data.size() && rows.size() < 64) {
    const std::size_t fields = 1 + data[pos++] % 6;
    std::vector<std::string> row;
    for (std::size_t f = 0; f < fields; ++f) {
      std::string cell;
      const std::size_t length = pos < data.size() ? data[pos++] % 12 : 0;
      for (std::size_t k = 0; k < length && pos < data.size(); ++k)
        cell += kPieces[data[pos++] % std::size(kPieces)];
      row.push_back(std::move(cell));
    }
    rows.push_back(std::move(row));
  }

  std::string text;
  for (const auto& row : rows) {
    for (std::size_t f = 0; f < row.size(); ++f) {
      const std::string& cell = row[f];
      if (f > 0) text += separator;
      // Quoted as spreadsheets do, and also wherever another separator could be taken for it.
      const bool quote = cell.find_first_of(";,\t\"\n") != std::string::npos ||
                         (!cell.empty() && (IsBlankByte(cell.front()) || IsBlankByte(cell.back())));
      if (!quote) {
        text += cell;
        continue;
      }
      text += '"';
      for (const char c : cell) text += c == '"' ? std::string("\"\"") : std::string(1, c);
      text += '"';
    }
    // LF, CRLF or CR, and now and then another within the same list.
    const int end = ((mode >> 4) & 1) + ((mode >> 5) & 1) + (rows.size() % 7 == 0 ? 1 : 0);
    text += end % 3 == 0 ? "\n" : end % 3 == 1 ? "\r\n" : "\r";
  }
  const int encoding = static_cast<int>((data.empty() ? 0 : data.back()) % 5);
  const lists::ListEncoding asked =
      encoding == 4 ? lists::ListEncoding::kWindows1252 : lists::ListEncoding::kDetect;
  std::string decoded, decodeFailure;
  if (std::string broken = Decode(Encode(text, encoding), asked, chunk, &decoded, &decodeFailure);
      !broken.empty())
    return broken;
  if (!decodeFailure.empty()) return "a list as spreadsheets save it refused: " + decodeFailure;
  if (decoded != text) return "decoding changed the text";

  lists::ListLayout layout;
  layout.header = lists::ListHeader::kNo;
  if (!detect) {
    layout.separator = separator == ';'    ? lists::ListSeparator::kSemicolon
                       : separator == '\t' ? lists::ListSeparator::kTab
                                           : lists::ListSeparator::kComma;
  }
  if (swapped) {
    layout.code = {2, {}};
    layout.name = lists::ListColumn{1, {}};
  }
  std::vector<ListRecord> records;
  std::string failure;
  if (std::string broken = ReadAll(layout, text, 0, &records, &failure); !broken.empty())
    return broken;
  if (!failure.empty()) return "round trip failed: " + failure;

  std::size_t next = 0;
  for (const auto& row : rows) {
    bool blank = true;
    for (const std::string& cell : row) blank = blank && Trim(cell).empty();
    if (blank) continue;
    if (next >= records.size()) return "round trip lost a row";
    const ListRecord& r = records[next++];
    const std::size_t codeAt = swapped ? 1 : 0, nameAt = swapped ? 0 : 1;
    if (codeAt >= row.size() || Trim(row[codeAt]).empty()) {
      if (r.error.empty()) return "row without a code not refused";
      continue;
    }
    if (!r.error.empty()) return "round trip refused a row: " + r.error;
    if (r.code != Trim(row[codeAt])) return "round trip changed a code";
    const std::string name = nameAt < row.size() ? std::string(Trim(row[nameAt])) : "";
    if (r.name != name) return "round trip changed a name";
    if (r.warnings.empty() != (Trim(row[codeAt]) == row[codeAt]))
      return "trim warning without trimming, or trimming without one";
  }
  if (next != records.size()) return "round trip gave rows that were not written";
  return {};
}

}  // namespace

std::string ListCsvEntry(Input data) {
  if (data.size() < 2) return {};
  const std::uint8_t mode = data[0];
  const std::size_t chunk = 1 + data[1] % 64;
  data = data.subspan(2);
  if (mode & 0x80) return RoundTrip(data, mode, chunk);

  lists::ListLayout layout;
  layout.separator = static_cast<lists::ListSeparator>(mode & 3);
  layout.header = static_cast<lists::ListHeader>((mode >> 2) % 3);
  switch ((mode >> 4) & 3) {
    case 1:
      layout.code = {2, {}};
      layout.name = lists::ListColumn{1, {}};
      break;
    case 2:
      layout.code = {3, {}};
      layout.name.reset();
      break;
    case 3:
      // Titles, as a user types them: only a header holding them lets the list be read.
      layout.code = {0, "codice"};
      layout.name = lists::ListColumn{0, "Nome"};
      if (layout.header == lists::ListHeader::kNo) layout.header = lists::ListHeader::kYes;
      break;
    default:
      break;
  }
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  // The bytes as a file: decoded as the list reader does, whatever their encoding.
  std::string decoded;
  if (mode & 0x40) {
    std::string failure;
    if (std::string broken = Decode(text, lists::ListEncoding::kDetect, chunk, &decoded, &failure);
        !broken.empty())
      return broken;
    text = decoded;
  }

  std::vector<ListRecord> whole, pieces;
  std::string failureWhole, failurePieces;
  if (std::string broken = ReadAll(layout, text, 0, &whole, &failureWhole); !broken.empty())
    return broken;
  if (std::string broken = CheckRecords(text, whole); !broken.empty()) return broken;
  if (std::string broken = ReadAll(layout, text, chunk, &pieces, &failurePieces); !broken.empty())
    return broken;
  if (!SameRecords(whole, pieces) || failureWhole != failurePieces)
    return "records depend on how the text was cut";
  return {};
}

}  // namespace codicebarre::fuzz
