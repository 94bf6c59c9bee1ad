#pragma once
// Paints the bars and the human-readable characters of one screen-layout render into its drawing
// list, through MapX and MapY.
#include "engine/context.h"
#include "engine/drawing.h"

namespace codicebarre {

// What the painting routines of one render share.
struct PaintJob {
  const TRenderContext& Context;
  Drawing& Out;
};

void PaintPattern(const PaintJob& job);
// Draws the character whose trigger module is index (counted from 1), if any.
void PaintDigitAt(const PaintJob& job, int index);
// One bar for the dark run ending at module last, starting at offset start, width pixels wide.
void PaintBar(const PaintJob& job, int last, double start, double width);
// The character centred in the box from image x left to right, clipped to it.
void PaintDigit(const PaintJob& job, int left, int right, char16_t character);

}  // namespace codicebarre
