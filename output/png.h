#pragma once
// PNG files through libpng, the one PNG encoder of both programs (reached through
// output/file.h): 1-bit black and white, 8-bit grey or 8-bit RGB, with the resolution in pHYs.
// Fast compression, since the pictures are mostly identical rows.
#include <cstdint>
#include <vector>

#include "graphics/bitmap.h"
#include "util/error.h"

namespace codicebarre {

// The whole file in memory, or libpng's failure with *out left empty. depth 1, 8 or 24; any
// other value: 8-bit grey when every pixel is grey (the barcode always is), RGB otherwise.
Error EncodePng(const gfx::Bitmap& bitmap, int depth, double dpi, std::vector<std::uint8_t>* out);

}  // namespace codicebarre
