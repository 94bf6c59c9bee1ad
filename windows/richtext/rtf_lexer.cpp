#include "windows/richtext/rtf_lexer.h"

#include <algorithm>

namespace codicebarre::richtext {
namespace {

constexpr int kMaxParamDigits = 10;

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

RtfToken Token(RtfTokenKind kind, std::size_t begin, std::size_t end) {
  RtfToken token;
  token.kind = kind;
  token.begin = begin;
  token.end = end;
  return token;
}

}  // namespace

RtfToken RtfLexer::Next() {
  const std::size_t n = data_.size();
  while (pos_ < n) {
    const std::size_t begin = pos_;
    const char c = data_[pos_];
    if (c == '{' || c == '}') {
      ++pos_;
      return Token(c == '{' ? RtfTokenKind::kGroupOpen : RtfTokenKind::kGroupClose, begin, pos_);
    }
    if (c != '\\') {
      while (pos_ < n && data_[pos_] != '{' && data_[pos_] != '}' && data_[pos_] != '\\') ++pos_;
      RtfToken text = Token(RtfTokenKind::kText, begin, pos_);
      text.text = data_.substr(begin, pos_ - begin);
      return text;
    }
    if (++pos_ >= n) break;  // a backslash at the very end
    const char symbol = data_[pos_];
    if (IsLetter(symbol)) return ControlWord(begin);
    ++pos_;
    if (symbol != '\'') {
      RtfToken control = Token(RtfTokenKind::kControlSymbol, begin, pos_);
      control.byte = static_cast<unsigned char>(symbol);
      return control;
    }
    int value = 0;
    int digits = 0;
    while (digits < 2 && pos_ < n && HexValue(data_[pos_]) >= 0) {
      value = value * 16 + HexValue(data_[pos_++]);
      ++digits;
    }
    if (digits > 0) {
      RtfToken hex = Token(RtfTokenKind::kHexByte, begin, pos_);
      hex.byte = static_cast<unsigned char>(value);
      return hex;
    }
  }
  return Token(RtfTokenKind::kEnd, n, n);
}

RtfToken RtfLexer::ControlWord(std::size_t begin) {
  const std::size_t n = data_.size();
  const std::size_t start = pos_;
  while (pos_ < n && IsLetter(data_[pos_])) ++pos_;
  RtfToken token = Token(RtfTokenKind::kControlWord, begin, begin);
  token.text = data_.substr(start, std::min(pos_ - start, kMaxWordLetters));
  bool negative = false;
  if (pos_ + 1 < n && data_[pos_] == '-' && IsDigit(data_[pos_ + 1])) {
    negative = true;
    ++pos_;
  }
  long long value = 0;
  int digits = 0;
  while (pos_ < n && IsDigit(data_[pos_])) {
    if (digits++ < kMaxParamDigits) value = value * 10 + (data_[pos_] - '0');
    ++pos_;
    token.has_param = true;
  }
  if (pos_ < n && data_[pos_] == ' ') ++pos_;
  value = std::min<long long>(value, kMaxParam);
  token.param = static_cast<int>(negative ? -value : value);

  if (token.text == "bin") {
    const std::size_t length =
        std::min<std::size_t>(token.has_param ? std::max(token.param, 0) : 0, n - pos_);
    token.kind = RtfTokenKind::kBinary;
    token.text = data_.substr(pos_, length);
    pos_ += length;
  }
  token.end = pos_;
  return token;
}

}  // namespace codicebarre::richtext
