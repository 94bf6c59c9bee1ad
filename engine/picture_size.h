#pragma once
// The sizes of picture the program draws, and how it words a size.
#include <cstdint>
#include <string>

#include "util/result.h"

namespace codicebarre {

inline constexpr int kMaxImageSide = 32767;
inline constexpr long long kMaxImagePixels = 100'000'000;

struct ImageSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// The size in whole pixels when the program draws pictures of it; otherwise an error of kind Size
// naming the size and the limit in pixels and in millimetres at dpi, as a vector file's refusal
// names them in points and millimetres.
Result<ImageSize> CheckImageSize(long double width, long double height, double dpi);
// The size as refusals word it: "9921 x 14031 pixel, 210,00 x 297,00 mm a 1200 dpi" (the
// millimetres only with a resolution).
std::string SizeInWords(long double width, long double height, double dpi);
// "Dimensioni: 434x252"
std::u16string SizeCaption(ImageSize size);

}  // namespace codicebarre
