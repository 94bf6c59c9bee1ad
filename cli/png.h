#pragma once
// PNG files through libpng: 8-bit grayscale when every pixel is gray (the barcode always is),
// 8-bit RGB otherwise, so the file always holds the exact pixels; fast compression, since the
// pictures are mostly identical rows.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bitmap.h"

namespace codicebarre::cli {

// The whole file in memory; false and *error set when libpng fails.
bool EncodePng(const gfx::Bitmap& bitmap, std::vector<std::uint8_t>* out, std::string* error);

}  // namespace codicebarre::cli
