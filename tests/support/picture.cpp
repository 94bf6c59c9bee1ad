#include "tests/support/picture.h"

#include "engine/render.h"

namespace codicebarre::testing {
gfx::Bitmap EnginePicture(const std::u16string& code, int height, double module) {
  RenderSettings settings;
  settings.BarHeight = height;
  settings.ModuleWidth = module;
  settings.CurrentCode = code;
  std::optional<RenderedPicture> rendered = RedrawBarcode(settings);
  return rendered ? std::move(rendered->Picture) : gfx::Bitmap();
}

gfx::Bitmap EnginePicture(const std::string& asciiCode, int height, double module) {
  return EnginePicture(std::u16string(asciiCode.begin(), asciiCode.end()), height, module);
}

}  // namespace codicebarre::testing
