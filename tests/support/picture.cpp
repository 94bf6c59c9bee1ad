#include "tests/support/picture.h"

#include "engine/render.h"

namespace codicebarre::testing {
namespace {

class Keep : public RenderTarget {
 public:
  void SetPicture(gfx::Bitmap p) override { picture = std::move(p); }
  void SetSizeCaption(const std::u16string&) override {}
  gfx::Bitmap picture;
};

}  // namespace

gfx::Bitmap EnginePicture(const std::u16string& code, int height, double module) {
  RenderSettings settings;
  settings.BarHeight = height;
  settings.ModuleWidth = module;
  settings.CurrentCode = code;
  Keep target;
  RedrawBarcode(settings, target);
  return std::move(target.picture);
}

gfx::Bitmap EnginePicture(const std::string& asciiCode, int height, double module) {
  return EnginePicture(std::u16string(asciiCode.begin(), asciiCode.end()), height, module);
}

}  // namespace codicebarre::testing
