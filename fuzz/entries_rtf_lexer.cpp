#include <string_view>

#include "fuzz/entries.h"
#include "windows/richtext/rtf_lexer.h"

namespace codicebarre::fuzz {
namespace {

using richtext::RtfToken;
using richtext::RtfTokenKind;

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What a token claims about itself, checked against the bytes it says it came from.
std::string CheckToken(const RtfToken& t, std::string_view source) {
  switch (t.kind) {
    case RtfTokenKind::kGroupOpen:
      return source == "{" ? "" : "group opening not at a {";
    case RtfTokenKind::kGroupClose:
      return source == "}" ? "" : "group closing not at a }";
    case RtfTokenKind::kText:
      if (t.text != source) return "text token is not its source";
      return source.find_first_of("{}\\") == std::string_view::npos ? "" : "syntax inside text";
    case RtfTokenKind::kControlSymbol:
      if (source.size() != 2 || source[0] != '\\' ||
          static_cast<unsigned char>(source[1]) != t.byte)
        return "control symbol is not a backslash and its byte";
      return IsLetter(source[1]) || source[1] == '\'' ? "control symbol of a letter or '" : "";
    case RtfTokenKind::kHexByte: {
      if (source.size() < 3 || source.size() > 4 || source.substr(0, 2) != "\\'")
        return "hex byte is not \\' and one or two digits";
      int value = 0;
      for (const char c : source.substr(2)) {
        if (HexValue(c) < 0) return "hex byte with a digit that is no hex digit";
        value = value * 16 + HexValue(c);
      }
      return value == t.byte ? "" : "hex byte of another value";
    }
    case RtfTokenKind::kControlWord:
    case RtfTokenKind::kBinary: {
      if (source.size() < 2 || source[0] != '\\') return "control word without its backslash";
      std::size_t letters = 1;
      while (letters < source.size() && IsLetter(source[letters])) ++letters;
      const std::string_view word = source.substr(1, letters - 1);
      if (t.text.size() > richtext::kMaxWordLetters && t.kind == RtfTokenKind::kControlWord)
        return "control word longer than the limit";
      if (t.kind == RtfTokenKind::kControlWord && t.text != word.substr(0, t.text.size()))
        return "control word is not the letters of its source";
      if (t.kind == RtfTokenKind::kControlWord && t.text.size() < word.size() &&
          t.text.size() != richtext::kMaxWordLetters)
        return "control word cut short of the limit";
      if (t.param < -richtext::kMaxParam || t.param > richtext::kMaxParam)
        return "parameter outside its bounds";
      if (!t.has_param && t.param != 0) return "a parameter without digits";
      if (t.kind == RtfTokenKind::kBinary) {
        if (word != "bin") return "binary data after another word";
        if (t.text.size() > static_cast<std::size_t>(t.param < 0 ? 0 : t.param))
          return "more binary data than the parameter says";
        if (source.substr(source.size() - t.text.size()) != t.text)
          return "binary data is not the end of its source";
      }
      return "";
    }
    case RtfTokenKind::kEnd:
      return "";
  }
  return "unknown token kind";
}

}  // namespace

std::string RtfLexerEntry(Input data) {
  const std::string_view input(reinterpret_cast<const char*>(data.data()), data.size());
  richtext::RtfLexer lexer(input);
  std::size_t end = 0;  // of the token before
  for (std::size_t count = 0;; ++count) {
    if (count > input.size()) return "more tokens than input bytes";
    const RtfToken t = lexer.Next();
    if (t.begin < end || t.end < t.begin || t.end > input.size()) return "token out of order";
    // Between tokens only what the lexer skips: \' without hex digits, and a final backslash.
    for (std::size_t at = end; at < t.begin;) {
      if (at + 2 <= t.begin && input.substr(at, 2) == "\\'" &&
          (at + 2 >= input.size() || HexValue(input[at + 2]) < 0)) {
        at += 2;
      } else if (at + 1 == input.size() && input[at] == '\\') {
        at += 1;
      } else {
        return "input bytes skipped";
      }
    }
    if (t.kind == RtfTokenKind::kEnd) {
      if (t.begin != input.size()) return "end before the end of the input";
      return lexer.Next().kind == RtfTokenKind::kEnd ? "" : "a token after the end";
    }
    if (t.end == t.begin) return "empty token";
    if (std::string broken = CheckToken(t, input.substr(t.begin, t.end - t.begin)); !broken.empty())
      return broken;
    end = t.end;
  }
}

}  // namespace codicebarre::fuzz
