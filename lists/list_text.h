#pragma once
// The bytes of a list file as UTF-8 text. Lists come as editors and spreadsheets save them:
// UTF-8 with or without a byte-order mark, UTF-16 with one ("Testo Unicode"), or, from Excel on
// an Italian Windows ("CSV (delimitato dal separatore di elenco)"), Windows-1252.
// Only the encoding is settled here; lines and columns are the list reader's business.
//
// Without --encoding the first bytes decide: a byte-order mark names UTF-8 or UTF-16; NUL bytes
// among the first 4 KiB without a mark mean UTF-16 without one, which is refused (which half of
// each character comes first cannot be known for sure); otherwise text that is valid UTF-8 is
// UTF-8, and anything else is Windows-1252, with one note. A damaged file (an odd number of
// bytes in UTF-16, half a surrogate pair, bytes that are not UTF-8 after a mark or
// --encoding utf-8 said it is) is refused with the line where it goes wrong.
#include <cstddef>
#include <string>
#include <string_view>

#include "util/error.h"

namespace codicebarre::lists {

enum class ListEncoding { kDetect, kUtf8, kWindows1252, kUtf16 };

// The note for a list read as Windows-1252 because it is not UTF-8.
extern const char* const kWindows1252Note;

// "--encoding": utf-8, windows-1252 or utf-16 (any case; utf8, cp1252, utf16 too).
Error ParseListEncoding(std::string_view text, ListEncoding* encoding);

class ListTextDecoder {
 public:
  explicit ListTextDecoder(ListEncoding encoding = ListEncoding::kDetect) : asked_(encoding) {}

  // Appends the UTF-8 text of the next bytes of the file to out. Chunks may split characters
  // anywhere. After a failure nothing more is appended.
  void Feed(std::string_view bytes, std::string* out);
  // At the end of the file.
  void Finish(std::string* out);

  // Why the bytes cannot be read, with the line ("riga 7: ..."); empty while all is well.
  const std::string& Failure() const { return failure_; }
  // Set when the list was not known to be UTF-8 and is read as Windows-1252: the note to show
  // once. Cleared by TakeNote.
  std::string TakeNote();
  // The list turned out to be Windows-1252 (by detection or because it was asked).
  bool IsWindows1252() const { return state_ == State::kWindows1252; }
  // The failure came from bytes that are not UTF-8 after others that were: a whole-file look
  // would have read the list as Windows-1252.
  bool FailedOnMixedText() const { return mixed_; }

 private:
  enum class State { kStart, kUtf8Detect, kUtf8Strict, kWindows1252, kUtf16Le, kUtf16Be };
  void Start(bool atEnd);
  void DecodeUtf8(bool atEnd, std::string* out);
  void DecodeWindows1252(std::string* out);
  void DecodeUtf16(bool atEnd, std::string* out);
  // Decodes what pending_ holds; at the end nothing may be left.
  void Step(bool atEnd, std::string* out);
  void Decode(bool atEnd, std::string* out);
  // pending_ starts with the bytes up to a NUL among the file's first 4 KiB: fails (UTF-16
  // without a mark, or no text at all), or waits for the rest of those 4 KiB.
  void JudgeNuls(bool atEnd);
  void Fail(std::string why);
  // Counts the line ends of text appended to out from position from.
  void CountLines(const std::string& out, std::size_t from);

  ListEncoding asked_;
  State state_ = State::kStart;
  std::string pending_;    // bytes not yet decoded
  std::size_t fed_ = 0;    // bytes of the file fed so far
  std::size_t from_ = 0;   // where this call's text starts in out, for the line count
  bool nonAscii_ = false;  // UTF-8 detection: a valid multi-byte character has come
  std::size_t line_ = 1;   // the line being decoded
  bool lastCr_ = false;    // the last text ended with CR (a CRLF counts once)
  std::string note_;
  std::string failure_;
  bool mixed_ = false;
};

}  // namespace codicebarre::lists
