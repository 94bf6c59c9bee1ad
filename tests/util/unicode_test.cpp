#include "util/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace codicebarre {
namespace {

TEST(Text, Utf8RoundTrip) {
  const std::string text = "caffè €  \xF0\x9F\x98\x80";
  EXPECT_EQ(ToUtf8(FromUtf8(text)), text);
  EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong "/"
  EXPECT_EQ(FromUtf8("a\xFF"), u"a\uFFFD");
}

TEST(Text, UnpairedSurrogatesStandForThemselvesUntilWrittenAsUtf8) {
  std::u16string text = u"a\U0001F600";
  text += char16_t(0xDC00);  // a low surrogate alone
  text += char16_t(0xD800);  // a high one at the end
  std::u32string points;
  for (std::size_t i = 0; i < text.size();) points += NextCodePoint(text, i);
  EXPECT_EQ(points, (std::u32string{U'a', 0x1F600, 0xDC00, 0xD800}));
  EXPECT_EQ(ToUtf8(text), "a\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace codicebarre
