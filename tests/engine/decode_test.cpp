// Real readers (zxing-cpp, zbarimg) must read what we draw, and must not read a wrong number.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "output/file.h"
#include "tests/support/decode.h"
#include "tests/support/picture.h"

namespace codicebarre {
namespace {

gfx::Bitmap Draw(const std::string& code, int module) {
  return testing::EnginePicture(code, 240, module);
}

const char* const kValid[] = {
    "5901234123457", "4006381333931", "9780201379624",  // EAN-13
    "036000291452",  "012345678905",                    // UPC-A, twelve characters
    "21000249",      "96385074",      "55123457",       // EAN-8
};

std::filesystem::path TempFile(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("codicebarre-decode-" +
          std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + name + ".bmp");
}

TEST(Decode, ZxingReadsEveryValidCodeAtModuleWidthsOneToTen) {
  if (!testing::kHaveZxing) GTEST_SKIP() << "zxing-cpp is not in this build";
  for (const char* code : kValid)
    for (int module = 1; module <= 10; ++module) {
      const auto decoded = testing::DecodeWithZxing(Draw(code, module));
      ASSERT_TRUE(decoded.has_value()) << code << " at module " << module;
      EXPECT_TRUE(testing::SameNumber(*decoded, code)) << *decoded << " for " << code;
    }
}

TEST(Decode, ZbarReadsEveryValidCodeAtModuleWidthsTwoToTen) {
  if (!testing::kHaveZbar) GTEST_SKIP() << "zbarimg runs on Linux only";
  for (const char* code : kValid)
    for (int module = 2; module <= 10; ++module) {
      const auto file = TempFile(std::string(code) + "-" + std::to_string(module));
      const Error error = Save(Draw(code, module), {FileKind::Bmp}, file);
      ASSERT_FALSE(error) << error.message();
      const auto decoded = testing::DecodeWithZbar(file);
      std::filesystem::remove(file);
      ASSERT_TRUE(decoded.has_value()) << code << " at module " << module;
      // zbarimg --raw prints the number alone
      EXPECT_TRUE(testing::SameNumber(*decoded, code)) << *decoded << " for " << code;
    }
}

TEST(Decode, AWrongCheckDigitIsDrawnAsTypedAndDoesNotDecode) {
  if (!testing::kHaveZxing || !testing::kHaveZbar) GTEST_SKIP() << "needs zxing-cpp and zbarimg";
  for (const char* code : {"5901234123458", "21000248", "036000291453"})
    for (int module : {2, 6}) {
      const gfx::Bitmap picture = Draw(code, module);
      EXPECT_FALSE(testing::DecodeWithZxing(picture).has_value()) << code;
      const auto file = TempFile(std::string("bad-") + code + "-" + std::to_string(module));
      ASSERT_FALSE(Save(picture, {FileKind::Bmp}, file));
      EXPECT_FALSE(testing::DecodeWithZbar(file).has_value()) << code;
      std::filesystem::remove(file);
    }
}

}  // namespace
}  // namespace codicebarre
