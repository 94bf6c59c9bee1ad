#pragma once
// One render of a barcode: size the picture from the settings, encode, lay out and paint.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/context.h"
#include "engine/drawing.h"
#include "graphics/bitmap.h"
#include "graphics/font.h"

namespace codicebarre {

// Process-wide in the program (one instance the preview window writes); tests and the batch
// tool keep their own, so renders on different threads never share one.
struct RenderSettings {
  std::int32_t OriginX = 1;  // written by every layout
  std::int32_t OriginY = 1;
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  std::int32_t QuietMargin = 16;  // light margin on each side of the symbol
  std::int32_t BarHeight = 50;    // top of the bars to the bottom of the digit band, pixels
  double ModuleWidth = 0.3;       // width of the narrowest bar or space, pixels
  std::u16string CurrentCode;
};

// What a render hands back: the picture and the caption that shows its size.
struct RenderedPicture {
  gfx::Bitmap Picture;
  std::u16string Caption;  // "Dimensioni: 434x252"
};

// A picture larger than the program draws; what() is an Italian message in UTF-8.
class ImageSizeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kMaxImageSide = 32767;
inline constexpr long long kMaxImagePixels = 100'000'000;

// The font whose face and colour the human-readable digits take; only its size is fitted.
gfx::Font DigitBaseFont();

struct ImageSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// Whether the settings draw anything: a bar height above 30 and a module width above 0.
bool SettingsDrawable(const RenderSettings& settings);
// Picture size for a code of that length; throws ImageSizeError for a size we refuse.
ImageSize ImageSizeFor(const RenderSettings& settings, std::size_t codeLength);
// The size in whole pixels when the program draws pictures of it; throws ImageSizeError otherwise.
ImageSize CheckImageSize(long double width, long double height);
// "Dimensioni: 434x252"
std::u16string SizeCaption(ImageSize size);

// Draws CurrentCode in the screen layout: its picture with the size caption, or nothing when the
// settings draw nothing. A refused size throws ImageSizeError before anything is allocated.
std::optional<RenderedPicture> RedrawBarcode(RenderSettings& settings);

// The drawing list of CurrentCode in the screen layout (whole pixels), or nothing when the
// settings draw nothing; throws ImageSizeError like RedrawBarcode.
std::optional<Drawing> DrawBarcode(RenderSettings& settings);

// An empty pixel drawing of that size: the white page.
Drawing NewImage(std::int32_t width, std::int32_t height);

// The one encode entry point: the symbol kind from the length of the code (more than 8
// characters: EAN-13), then the module pattern; Code comes back prefixed and padded.
TRenderContext EncodeCode(std::u16string code);

// Encodes, lays out and paints the code into the drawing; rewrites settings.OriginX.
void RenderCode(RenderSettings& settings, Drawing& drawing, std::u16string code);

// Fits the digit font to the module width and sets it with the band metrics in the context,
// and OriginX in the settings.
void PrepareLayout(TRenderContext& context, RenderSettings& settings);

// Symbol positions (unscaled pixels from the symbol's left edge) to bitmap pixels.
std::int32_t MapX(const RenderSettings& settings, double x);
std::int32_t MapY(const RenderSettings& settings, double y);

}  // namespace codicebarre
