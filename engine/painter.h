#pragma once
// Paints the bars and the human-readable characters of one render.
#include "engine/context.h"
#include "engine/render.h"
#include "graphics/canvas.h"

namespace codicebarre {

// What the painting routines of one render share.
struct PaintJob {
  const TRenderContext& Context;
  const RenderSettings& Settings;
  gfx::Canvas& Canvas;
};

void PaintPattern(const PaintJob& job);
// Draws the character whose trigger module is index (counted from 1), if any.
void PaintDigitAt(const PaintJob& job, int index);
// One bar for the dark run ending at module last, starting at offset start, width pixels wide.
void PaintBar(const PaintJob& job, int last, double start, double width);
void PaintDigit(const PaintJob& job, int left, int right, char16_t character);

}  // namespace codicebarre
