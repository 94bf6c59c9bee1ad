#include "graphics/bmp.h"

#include <cstring>

#include "platform/atomic_file.h"

namespace codicebarre::gfx {
namespace {

void Put16(std::uint8_t*& p, std::uint32_t v) {
  *p++ = static_cast<std::uint8_t>(v);
  *p++ = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t*& p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap) {
  const std::size_t w = static_cast<std::size_t>(bitmap.Width());
  const std::size_t h = static_cast<std::size_t>(bitmap.Height());
  const std::size_t stride = (w * 3 + 3) & ~std::size_t{3};
  const std::size_t image = stride * h;
  constexpr std::size_t kHeaders = 14 + 40;
  std::vector<std::uint8_t> out(kHeaders + image, 0);
  std::uint8_t* p = out.data();
  *p++ = 'B';
  *p++ = 'M';
  Put32(p, static_cast<std::uint32_t>(out.size()));
  Put32(p, 0);  // reserved
  Put32(p, kHeaders);
  Put32(p, 40);
  Put32(p, static_cast<std::uint32_t>(w));
  Put32(p, static_cast<std::uint32_t>(h));  // positive: rows bottom-up
  Put16(p, 1);                              // planes
  Put16(p, 24);                             // bits per pixel
  Put32(p, 0);                              // BI_RGB
  Put32(p, static_cast<std::uint32_t>(image));
  Put32(p, 3780);  // 96 dpi in pixels per metre
  Put32(p, 3780);
  Put32(p, 0);
  Put32(p, 0);
  // A barcode is mostly rows equal to the row above; those are copied whole from the row
  // already converted instead of being reordered pixel by pixel again.
  const std::uint8_t* previousSrc = nullptr;
  const std::uint8_t* previousDst = nullptr;
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* src = bitmap.Row(static_cast<int>(h - 1 - y));
    std::uint8_t* dst = out.data() + kHeaders + y * stride;
    if (previousSrc && std::memcmp(src, previousSrc, w * 3) == 0) {
      std::memcpy(dst, previousDst, w * 3);
    } else {
      for (std::size_t x = 0; x < w; ++x) {
        dst[3 * x] = src[3 * x + 2];
        dst[3 * x + 1] = src[3 * x + 1];
        dst[3 * x + 2] = src[3 * x];
      }
    }
    previousSrc = src;
    previousDst = dst;
  }
  return out;
}

bool SaveBmp(const Bitmap& bitmap, const std::filesystem::path& path, std::string* error) {
  const std::vector<std::uint8_t> bytes = EncodeBmp(bitmap);
  return platform::WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}

}  // namespace codicebarre::gfx
