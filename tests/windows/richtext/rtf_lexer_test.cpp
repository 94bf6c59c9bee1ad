// The lexer alone: each input's tokens written out in a compact form, one case per row.
#include "windows/richtext/rtf_lexer.h"

#include <gtest/gtest.h>

#include <string>

namespace codicebarre::richtext {
namespace {

// "{" "}" for groups, \word or \word=N, bin[data], sym[c], hex[HH], text[bytes].
std::string Tokens(std::string_view rtf) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  RtfLexer lexer(rtf);
  for (RtfToken t = lexer.Next(); t.kind != RtfTokenKind::kEnd; t = lexer.Next()) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case RtfTokenKind::kGroupOpen:
        out += '{';
        break;
      case RtfTokenKind::kGroupClose:
        out += '}';
        break;
      case RtfTokenKind::kControlWord:
        out += '\\' + std::string(t.text);
        if (t.has_param) out += '=' + std::to_string(t.param);
        break;
      case RtfTokenKind::kBinary:
        out += "bin[" + std::string(t.text) + ']';
        break;
      case RtfTokenKind::kControlSymbol:
        out += "sym[" + std::string(1, static_cast<char>(t.byte)) + ']';
        break;
      case RtfTokenKind::kHexByte:
        out += std::string("hex[") + kHex[t.byte >> 4] + kHex[t.byte & 15] + ']';
        break;
      case RtfTokenKind::kText:
        out += "text[" + std::string(t.text) + ']';
        break;
      case RtfTokenKind::kEnd:
        break;
    }
  }
  return out;
}

TEST(RtfLexer, TokensOfEachKind) {
  struct Case {
    std::string rtf;
    std::string tokens;
  };
  const std::string long_word(40, 'x');
  const Case cases[] = {
      {"{\\rtf1\\b abc}", "{ \\rtf=1 \\b text[abc] }"},
      // One space after a word is its delimiter; the next one is text.
      {"\\b  x\\i0x", "\\b text[ x] \\i=0 text[x]"},
      {"\\fs-20x\\li-x", "\\fs=-20 text[x] \\li text[-x]"},
      {"\\fs999999999999999999999999999 \\li-99999999999", "\\fs=1000000000 \\li=-1000000000"},
      {"\\u-3913?", "\\u=-3913 text[?]"},
      {"\\" + long_word + " y", "\\" + long_word.substr(0, kMaxWordLetters) + " text[y]"},
      // \bin's bytes are data, braces and backslashes included, cut at the end of the input.
      {"\\bin3 {}\\x", "bin[{}\\] text[x]"},
      {"\\bin99 ab", "bin[ab]"},
      {"\\bin-5 ab\\bin c", "bin[] text[ab] bin[] text[c]"},
      {"\\'e9\\'4g\\'zz\\'", "hex[e9] hex[04] text[g] text[zz]"},
      {"\\~\\*\\\\\\{\\}\\\n", "sym[~] sym[*] sym[\\] sym[{] sym[}] sym[\n]"},
      {"a\r\nb\tc\\", "text[a\r\nb\tc]"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.rtf), c.tokens) << c.rtf;
}

TEST(RtfLexer, TokensKnowWhereTheyCameFrom) {
  RtfLexer lexer("{\\b1 x\\'41}");
  const std::size_t expected[][2] = {{0, 1}, {1, 5}, {5, 6}, {6, 10}, {10, 11}, {11, 11}};
  for (const auto& range : expected) {
    const RtfToken t = lexer.Next();
    EXPECT_EQ(t.begin, range[0]);
    EXPECT_EQ(t.end, range[1]);
  }
  EXPECT_EQ(lexer.Next().kind, RtfTokenKind::kEnd);
}

}  // namespace
}  // namespace codicebarre::richtext
