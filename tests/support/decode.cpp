#include "tests/support/decode.h"

#include <ZXing/ReadBarcode.h>

#include <cstdio>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace codicebarre::testing {

std::optional<std::string> DecodeWithZxing(const gfx::Bitmap& picture) {
  if (picture.Empty()) return std::nullopt;
  ZXing::ImageView view(picture.Row(0), picture.Width(), picture.Height(), ZXing::ImageFormat::RGB);
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 |
                   ZXing::BarcodeFormat::UPCA);
  hints.setTryHarder(true);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid()) return std::nullopt;
  return result.text();
}

std::optional<std::string> DecodeWithZbar(const std::filesystem::path& file) {
  const std::string command =
      std::string(CODICEBARRE_ZBARIMG) + " --quiet --raw '" + file.string() + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe.get())) out += buf;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<gfx::Bitmap> ReadImageWithStb(const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> data(
      stbi_load(file.string().c_str(), &w, &h, &n, 3), stbi_image_free);
  if (!data) return std::nullopt;
  gfx::Bitmap bitmap(w, h);
  for (int y = 0; y < h; ++y)
    std::copy_n(data.get() + static_cast<std::size_t>(y) * w * 3, static_cast<std::size_t>(w) * 3,
                bitmap.Row(y));
  return bitmap;
}

bool SameNumber(const std::string& decoded, const std::string& typed) {
  if (decoded == typed) return true;
  if (decoded.size() == 13 && typed.size() == 12) return decoded == "0" + typed;
  if (decoded.size() == 12 && typed.size() == 13) return "0" + decoded == typed;
  return false;
}

}  // namespace codicebarre::testing
