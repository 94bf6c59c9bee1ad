#pragma once
// The screen layout: the preview's picture in whole pixels, the symbol between 16-pixel light
// margins and its digits in a font fitted to the module width.
#include <optional>
#include <string>

#include "engine/context.h"
#include "engine/drawing.h"
#include "engine/picture_size.h"
#include "engine/settings.h"
#include "engine/symbology/resolve.h"
#include "graphics/font.h"

namespace codicebarre {

// The font whose face and colour the human-readable digits take; only its size is fitted.
gfx::Font DigitBaseFont();

// Whether the settings draw anything in this layout: bars taller than kMaxUndrawnBarHeight and a
// module wider than 0.
bool ScreenDrawable(const SymbolSettings& settings);

// The picture's size for the code (an add-on widens it, an ISBN line above makes it taller), or
// the refusal (kind Size) of a size the program does not draw.
Result<ImageSize> ScreenImageSize(const SymbolSettings& settings, const Symbol& symbol);

// The drawing list of the code in the screen layout (whole pixels), or why not: the settings draw
// nothing, or (kind Size, before anything is allocated) the size is refused.
Result<Drawing> DrawScreen(const SymbolSettings& settings, const Symbol& symbol);

// An empty pixel drawing of that size: the white page.
Drawing NewImage(std::int32_t width, std::int32_t height);

// Encodes, lays out and paints the code into the drawing.
void RenderCode(const SymbolSettings& settings, Drawing& drawing, const Symbol& symbol);

// Fits the digit font to the context's module width and sets it with the band metrics and
// OriginX in the context.
void PrepareLayout(TRenderContext& context);

}  // namespace codicebarre
