#pragma once
// The picture the engine draws for a code, as the preview window would show it.
#include <string>

#include "graphics/bitmap.h"

namespace codicebarre::testing {

// Empty when the settings draw nothing or the size is refused.
gfx::Bitmap EnginePicture(const std::u16string& code, int height, double module);
gfx::Bitmap EnginePicture(const std::string& asciiCode, int height, double module);

}  // namespace codicebarre::testing
