#pragma once
// PNG files through libpng: by default 8-bit grayscale when every pixel is gray (the barcode
// always is), 8-bit RGB otherwise, so the file always holds the exact pixels; or the depth asked
// for (1: black and white, 8: grey, 24: colour). Fast compression, since the pictures are mostly
// identical rows.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "util/error.h"

namespace codicebarre::cli {

// The whole file in memory, or libpng's failure with *out left empty.
// format.Depth 0 chooses as above.
Error EncodePng(const gfx::Bitmap& bitmap, std::vector<std::uint8_t>* out,
                const gfx::FileFormat& format = {0, 96});

}  // namespace codicebarre::cli
