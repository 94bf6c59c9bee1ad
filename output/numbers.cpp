#include "output/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace codicebarre {

namespace {

// The decimal digits of n (not negative) ending at end; returns where they start.
char* DigitsBefore(char* end, unsigned long long n) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return end;
}

}  // namespace

char* FormatOtherNumber(char* buf, double value) {
  // Whole numbers (most of a pixel drawing's edges) the short way.
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    auto n = static_cast<long long>(value);
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = DigitsBefore(end, static_cast<unsigned long long>(n < 0 ? -n : n));
    if (n < 0) *--p = '-';
    return std::copy(p, end, buf);
  }
  // Most coordinates are far from a rounding tie at six decimals and well inside 2^53 once
  // scaled: the scaled value's nearest whole number is then the exact value's, and the digits
  // come from it without to_chars' exact decimal expansion (the same text).
  const double scaled = value * 1e6;
  if (std::fabs(scaled) < 1e15) {
    const double whole = std::nearbyint(scaled);
    // At least four units in the last place of the scaled value: more than its rounding error.
    const double margin = std::fabs(scaled) * 0x1p-50;
    if (std::fabs(std::fabs(scaled - whole) - 0.5) > margin) {
      auto n = static_cast<long long>(whole);
      const bool negative = n < 0;
      if (negative) n = -n;
      char digits[32];
      char* const end = digits + sizeof digits;
      char* p = end;
      auto fraction = static_cast<unsigned long long>(n % 1000000);
      const auto integral = static_cast<unsigned long long>(n / 1000000);
      int places = 6;
      while (fraction != 0 && fraction % 10 == 0) {
        fraction /= 10;
        --places;
      }
      if (fraction != 0) {
        for (int k = 0; k < places; ++k) {
          *--p = static_cast<char>('0' + fraction % 10);
          fraction /= 10;
        }
        *--p = '.';
      }
      p = DigitsBefore(p, integral);
      // No "-0": a negative number that rounds to zero is written "0".
      if (negative && !(p[0] == '0' && p + 1 == end)) *--p = '-';
      return std::copy(p, end, buf);
    }
  }
  std::to_chars_result r =
      std::to_chars(buf, buf + kNumberChars, value, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) {  // too long for fixed notation: not a page size we write
    r = std::to_chars(buf, buf + kNumberChars, value);
    if (r.ec != std::errc()) r.ptr = buf;
  }
  char* end = r.ptr;
  if (std::find(buf, end, '.') != end) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  if (text == "-0" || text.empty()) {
    buf[0] = '0';
    return buf + 1;
  }
  return end;
}

// A coordinate to 6 decimals, trailing zeros dropped: a millionth of a unit is far below any
// printer's dot, and the files stay short.
void AppendNumber(std::string& out, double value) {
  char buf[kNumberChars];
  out.append(buf, FormatNumber(buf, value));
}

// A factor that multiplies whole design units: to the digits that give back the same double
// (60 / 2048 is 0.029296875), since six decimals would move an outline's far edge.
void AppendExactNumber(std::string& out, double value) {
  // A run's factor is the same from one file to the next: its digits are kept.
  thread_local double last = 0;
  thread_local char lastText[kNumberChars];
  thread_local std::size_t lastSize = 0;
  if (lastSize != 0 && value == last && !std::signbit(value) == !std::signbit(last)) {
    out.append(lastText, lastSize);
    return;
  }
  char buf[kNumberChars];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  if (r.ec != std::errc() || !std::isfinite(value)) {
    AppendNumber(out, value);
    return;
  }
  last = value;
  lastSize = static_cast<std::size_t>(r.ptr - buf);
  std::copy(buf, r.ptr, lastText);
  out.append(buf, r.ptr);
}

std::string Number(double value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

}  // namespace codicebarre
