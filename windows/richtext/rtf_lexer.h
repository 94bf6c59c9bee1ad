#pragma once
// The tokens of rich text (RTF): group braces, control words with their parameters, control
// symbols, hex-escaped bytes, \bin data and runs of plain bytes. Standard library only, so the
// fuzzer drives it without Qt. It never allocates, every token lies inside the input, and every
// call moves forward, so any input ends in a number of tokens at most its size.
#include <cstddef>
#include <string_view>

namespace codicebarre::richtext {

// Letters of a control word beyond this many are read but not kept in the token.
inline constexpr std::size_t kMaxWordLetters = 32;
// A parameter is clamped to +-kMaxParam; digits beyond the tenth are read and ignored.
inline constexpr int kMaxParam = 1'000'000'000;

enum class RtfTokenKind {
  kEnd,
  kGroupOpen,      // {
  kGroupClose,     // }
  kControlWord,    // \word or \wordN; one space after it belongs to it
  kControlSymbol,  // \ and one byte that is not a letter, nor the ' of a hex byte
  kHexByte,        // \' and one or two hex digits
  kBinary,         // \binN and the N bytes after it, which are never syntax
  kText,           // bytes that are none of { } \ (line breaks included: readers drop them)
};

struct RtfToken {
  RtfTokenKind kind = RtfTokenKind::kEnd;
  // Where the token is in the input: [begin, end).
  std::size_t begin = 0;
  std::size_t end = 0;
  // kControlWord: its letters, at most kMaxWordLetters; kBinary: the data; kText: the bytes.
  std::string_view text;
  // kControlWord: whether digits followed the letters, and their value (0 without).
  bool has_param = false;
  int param = 0;
  // kControlSymbol: the byte after the backslash; kHexByte: the byte's value.
  unsigned char byte = 0;
};

class RtfLexer {
 public:
  explicit RtfLexer(std::string_view data) : data_(data) {}

  // The next token, or kEnd at the end of the input. A \' without hex digits and a backslash
  // that ends the input are no token: they are skipped.
  RtfToken Next();

 private:
  RtfToken ControlWord(std::size_t begin);

  std::string_view data_;
  std::size_t pos_ = 0;
};

}  // namespace codicebarre::richtext
