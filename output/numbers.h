#pragma once
// Numbers as the vector files write them: short, exact enough, never in exponent notation.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace codicebarre {

// A coordinate to 6 decimals, trailing zeros dropped: a millionth of a unit is far below any
// printer's dot, and the files stay short.
void AppendNumber(std::string& out, double value);

// The longest text FormatNumber writes.
inline constexpr int kNumberChars = 64;

// "00" to "99", each two characters.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// FormatNumber for what is not a whole number from 0 to 9999.
char* FormatOtherNumber(char* buf, double value);

// The same text as AppendNumber written at buf (at least kNumberChars long); returns its end.
// Small whole numbers (a pixel drawing's edges, a glyph's place) the shortest way, inline: two
// digits at a time from a table.
inline char* FormatNumber(char* buf, double value) {
  if (value >= 0 && value < 10000) {
    const int n = static_cast<int>(value);
    if (static_cast<double>(n) == value) {
      if (n < 10) {
        *buf = static_cast<char>('0' + n);
        return buf + 1;
      }
      const int high = n / 100;
      const char* const low = kDigitPairs.data() + 2 * (n % 100);
      if (high == 0) return std::copy(low, low + 2, buf);
      if (high < 10)
        *buf++ = static_cast<char>('0' + high);
      else
        buf = std::copy(kDigitPairs.data() + 2 * high, kDigitPairs.data() + 2 * high + 2, buf);
      return std::copy(low, low + 2, buf);
    }
  }
  return FormatOtherNumber(buf, value);
}

// A factor that multiplies whole design units: to the digits that give back the same double
// (60 / 2048 is 0.029296875), since six decimals would move an outline's far edge.
void AppendExactNumber(std::string& out, double value);

std::string Number(double value);

}  // namespace codicebarre
