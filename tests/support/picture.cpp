#include "tests/support/picture.h"

#include "engine/symbol.h"

namespace codicebarre::testing {
gfx::Bitmap EnginePicture(const std::u16string& code, int height, double module) {
  SymbolSettings settings;
  settings.BarHeight = height;
  settings.ModuleWidth = module;
  Result<RenderedPicture> rendered = RedrawBarcode(settings, code);
  return rendered ? std::move(rendered->Picture) : gfx::Bitmap();
}

gfx::Bitmap EnginePicture(const std::string& asciiCode, int height, double module) {
  return EnginePicture(std::u16string(asciiCode.begin(), asciiCode.end()), height, module);
}

}  // namespace codicebarre::testing
