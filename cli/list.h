#pragma once
// The list of a batch: one code per line, or "code;name" / "code,name". Read as a stream, so a
// list of any length takes the same memory.
#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/list_text.h"

namespace codicebarre::cli {

// Longer lines are refused rather than held; no code or file name comes near it.
inline constexpr std::size_t kMaxListLine = 4096;
// A "line" this long is no list at all (a binary file, /dev/zero): reading stops there.
inline constexpr std::size_t kMaxListScan = std::size_t{1} << 20;

struct ListLine {
  std::size_t number = 0;  // line number in the list, from 1
  std::string code;        // exactly as written, UTF-8
  std::string name;        // the file-name column without surrounding blanks; empty when absent
  std::string error;       // set when the line is refused (the code and name are then empty)
};

// Splits a line without its ending at the first ';' or ','. Codes are digits, so a separator
// can only end the code; file names may hold either character.
void SplitListLine(std::string_view text, std::string* code, std::string* name);

// A line that holds nothing but blanks.
bool IsBlankLine(std::string_view text);

class ListReader {
 public:
  explicit ListReader(std::istream& in) : in_(in), raw_(64 * 1024) {}

  // The next line that is not blank, with LF or CRLF removed; false at the end of the list or
  // when reading fails (ReadError() then tells why). The list may be UTF-8 or UTF-16
  // (ListTextDecoder); lines come as UTF-8.
  bool Next(ListLine* line);
  const std::string& ReadError() const { return read_error_; }

 private:
  // Appends bytes up to the next LF (dropped) to text, at most kMaxListLine + 1 of them;
  // false at the end of the input with nothing read, or after kMaxListScan bytes without an
  // LF (abandoned_ is then set).
  bool ReadRawLine(std::string* text, bool* tooLong);
  bool Fill();

  std::istream& in_;
  std::vector<char> raw_;
  ListTextDecoder decoder_;
  std::string buffer_;  // decoded text
  bool abandoned_ = false;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::size_t number_ = 0;
  std::string read_error_;
};

// Counts the lines Next() would give, for the progress display; reads the stream to its end.
std::size_t CountListLines(std::istream& in);

}  // namespace codicebarre::cli
