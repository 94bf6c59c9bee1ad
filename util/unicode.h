#pragma once
// Conversions between UTF-8, UTF-16 and code points, for every layer: the engine's text is
// UTF-16, files and the command line are UTF-8, fonts want code points.
#include <cstddef>
#include <string>
#include <string_view>

namespace codicebarre {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

constexpr bool IsSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// The code point that starts at text[i], with i moved past it. A surrogate without its partner
// comes back as itself: whoever draws it shows a missing glyph, whoever writes UTF-8 replaces it.
constexpr char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  char32_t c = text[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
    c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  return c;
}

// Each code point becomes one or two UTF-16 units; malformed bytes (overlong forms, encoded
// surrogates, truncated sequences) become U+FFFD, one for each byte that starts no valid sequence.
std::u16string FromUtf8(std::string_view s);
// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view s);

// A-Z to a-z, every other byte as it is: for option values, extensions and column titles,
// which are matched without regard to case.
std::string AsciiLower(std::string_view s);

}  // namespace codicebarre
