#include "graphics/bmp.h"

#include <array>
#include <cstring>

#include "platform/atomic_file.h"

namespace codicebarre::gfx {
namespace {

constexpr std::size_t kHeaders = 14 + 40;

void Put16(std::uint8_t*& p, std::uint32_t v) {
  *p++ = static_cast<std::uint8_t>(v);
  *p++ = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t*& p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p, v >> 16);
}

std::size_t Stride(const Bitmap& bitmap) {
  return (static_cast<std::size_t>(bitmap.Width()) * 3 + 3) & ~std::size_t{3};
}

std::array<std::uint8_t, kHeaders> Headers(const Bitmap& bitmap) {
  const std::size_t image = Stride(bitmap) * static_cast<std::size_t>(bitmap.Height());
  std::array<std::uint8_t, kHeaders> out{};
  std::uint8_t* p = out.data();
  *p++ = 'B';
  *p++ = 'M';
  Put32(p, static_cast<std::uint32_t>(kHeaders + image));
  Put32(p, 0);  // reserved
  Put32(p, kHeaders);
  Put32(p, 40);
  Put32(p, static_cast<std::uint32_t>(bitmap.Width()));
  Put32(p, static_cast<std::uint32_t>(bitmap.Height()));  // positive: rows bottom-up
  Put16(p, 1);                                            // planes
  Put16(p, 24);                                           // bits per pixel
  Put32(p, 0);                                            // BI_RGB
  Put32(p, static_cast<std::uint32_t>(image));
  Put32(p, 3780);  // 96 dpi in pixels per metre
  Put32(p, 3780);
  Put32(p, 0);
  Put32(p, 0);
  return out;
}

// Calls emit(row in file order, converted bytes incl. padding) for every row, bottom-up. A
// barcode is mostly rows equal to the row above; those reuse the row already converted.
template <typename Emit>
bool ForEachFileRow(const Bitmap& bitmap, std::uint8_t* scratch, Emit emit) {
  const std::size_t w = static_cast<std::size_t>(bitmap.Width());
  const std::size_t h = static_cast<std::size_t>(bitmap.Height());
  const std::size_t stride = Stride(bitmap);
  const std::uint8_t* previous = nullptr;
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* src = bitmap.Row(static_cast<int>(h - 1 - y));
    if (!previous || std::memcmp(src, previous, w * 3) != 0) {
      for (std::size_t x = 0; x < w; ++x) {
        scratch[3 * x] = src[3 * x + 2];
        scratch[3 * x + 1] = src[3 * x + 1];
        scratch[3 * x + 2] = src[3 * x];
      }
      std::memset(scratch + w * 3, 0, stride - w * 3);
    }
    previous = src;
    if (!emit(y, scratch, stride)) return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap) {
  const std::size_t stride = Stride(bitmap);
  std::vector<std::uint8_t> out(kHeaders + stride * static_cast<std::size_t>(bitmap.Height()));
  const auto headers = Headers(bitmap);
  std::copy(headers.begin(), headers.end(), out.begin());
  std::vector<std::uint8_t> scratch(stride);
  ForEachFileRow(bitmap, scratch.data(),
                 [&](std::size_t y, const std::uint8_t* row, std::size_t n) {
                   std::memcpy(out.data() + kHeaders + y * stride, row, n);
                   return true;
                 });
  return out;
}

bool WriteBmp(const Bitmap& bitmap, std::FILE* file) {
  const auto headers = Headers(bitmap);
  if (std::fwrite(headers.data(), 1, headers.size(), file) != headers.size()) return false;
  std::vector<std::uint8_t> scratch(Stride(bitmap));
  return ForEachFileRow(bitmap, scratch.data(),
                        [&](std::size_t, const std::uint8_t* row, std::size_t n) {
                          return std::fwrite(row, 1, n, file) == n;
                        });
}

bool SaveBmp(const Bitmap& bitmap, const std::filesystem::path& path, std::string* error) {
  return platform::WriteFileAtomically(
      path, [&bitmap](std::FILE* f) { return WriteBmp(bitmap, f); }, error);
}

}  // namespace codicebarre::gfx
