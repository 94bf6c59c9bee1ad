#include "util/decimal.h"

#include <charconv>
#include <cmath>
#include <string>

namespace codicebarre {
namespace {

// Written by std::to_chars: the C locale's digits and point whatever setlocale chose.
std::string Written(const std::to_chars_result& r, char* buf) {
  if (r.ec != std::errc()) return "?";
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

std::string Guillemets(std::string_view text) {
  return "\u00ab" + std::string(text) + "\u00bb";
}

// Where text is digits around at most one mark; the mark's place or npos. marks: how many
// marks there are, when every other character is a digit; -1 when something else is there.
int CountMarks(std::string_view digits, std::size_t* at) {
  int marks = 0;
  *at = std::string_view::npos;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] == ',' || digits[i] == '.') {
      if (!marks) *at = i;
      ++marks;
    } else if (!Digit(digits[i])) {
      return -1;
    }
  }
  return marks;
}

std::string_view Trimmed(std::string_view s) {
  // Blanks, tabs and the no-break space (U+00A0 in UTF-8) around a cell's text.
  for (;;) {
    if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
      s.remove_prefix(1);
    } else if (s.substr(0, 2) == "\u00a0") {
      s.remove_prefix(2);
    } else if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
      s.remove_suffix(1);
    } else if (s.size() >= 2 && s.substr(s.size() - 2) == "\u00a0") {
      s.remove_suffix(2);
    } else {
      return s;
    }
  }
}

bool StartsWithNoCase(std::string_view s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if ((s[i] >= 'A' && s[i] <= 'Z' ? s[i] | 0x20 : s[i]) != word[i]) return false;
  return true;
}

}  // namespace

std::string DecimalComma(double value, int decimals) {
  // Large enough for any double in fixed notation: 309 digits before the point, the sign, the
  // decimals.
  char buf[400];
  if (decimals < 0) decimals = 0;
  if (decimals > 40) decimals = 40;
  return Written(std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals),
                 buf);
}

std::string ShortDecimal(double value, int decimals) {
  std::string s = DecimalComma(value, decimals);
  if (s.find(',') == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == ',') s.pop_back();
  return s;
}

std::string HundredthsWithPoint(double value) {
  const long hundredths = std::lround(value * 100);
  std::string s = std::to_string(hundredths / 100);
  if (const long rest = hundredths % 100) {
    s += '.';
    s += static_cast<char>('0' + rest / 10);
    if (rest % 10) s += static_cast<char>('0' + rest % 10);
  }
  return s;
}

std::string WholeNumber(long double value) {
  char buf[5000];  // any long double in fixed notation
  return Written(std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0), buf);
}

std::string GeneralDecimal(double value) {
  char buf[64];
  return Written(std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6), buf);
}

std::optional<double> ReadDecimal(std::string_view text, std::string* why) {
  if (why) why->clear();
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  std::size_t mark = 0;
  const int marks = CountMarks(digits, &mark);
  if (marks < 0 || digits.size() == static_cast<std::size_t>(marks)) return std::nullopt;
  if (marks > 1) {
    if (why) *why = Guillemets(text) + ": scrivere il numero senza separatore delle migliaia";
    return std::nullopt;
  }
  std::string s(digits);
  if (mark != std::string_view::npos) s[mark] = '.';
  double value = 0;
  const auto [ptr, ec] =
      std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

int DecimalsTyped(std::string_view text) {
  const std::size_t mark = text.find_first_of(",.");
  return mark == std::string_view::npos ? 0 : static_cast<int>(text.size() - mark - 1);
}

std::optional<std::string> PriceLine(std::string_view typed, std::string* why) {
  if (why) why->clear();
  std::string_view s = Trimmed(typed);
  if (s.empty()) return std::string();
  // One currency sign, before or after the amount: "€", "EUR" in any case.
  for (const std::string_view sign : {std::string_view("\u20ac"), std::string_view("eur")}) {
    if (StartsWithNoCase(s, sign)) {
      s = Trimmed(s.substr(sign.size()));
      break;
    }
    if (s.size() >= sign.size() && StartsWithNoCase(s.substr(s.size() - sign.size()), sign)) {
      s = Trimmed(s.substr(0, s.size() - sign.size()));
      break;
    }
  }
  std::size_t mark = 0;
  const int marks = CountMarks(s, &mark);
  const std::string shown(Trimmed(typed));
  if (marks > 1) {
    if (why) *why = Guillemets(shown) + ": scrivere il prezzo senza separatore delle migliaia";
    return std::nullopt;
  }
  const std::string_view whole = s.substr(0, mark);
  const std::string_view cents =
      mark == std::string_view::npos ? std::string_view() : s.substr(mark + 1);
  if (marks == 1 && cents.size() > 2 && whole.size() >= 1) {
    if (why) *why = Guillemets(shown) + ": un prezzo ha al più due decimali";
    return std::nullopt;
  }
  // Digits, a mark only between digits, and an amount no till goes past.
  if (marks < 0 || whole.empty() || (marks == 1 && cents.empty()) || whole.size() > 9) {
    if (why) *why = "prezzo \"" + shown + "\" non valido: scrivere per esempio 1,99";
    return std::nullopt;
  }
  // The digits as typed, never through a double: leading zeros dropped, the cents to two.
  std::string line(whole.substr(std::min(whole.find_first_not_of('0'), whole.size() - 1)));
  line += ',';
  line += cents;
  line.append(2 - cents.size(), '0');
  return "\u20ac " + line;
}

}  // namespace codicebarre
