#pragma once
// The drawing list painted through a QPainter: the printer's and the print window's backend. Bars
// are exact rectangles on whole device dots, mapped as the engine's own page raster maps them
// (every edge to the nearest dot edge, halves up, the reduction in whole dots), so a symbol the
// page plan placed on the dots keeps each bar's whole number of them; a symbol's digits are the
// face's outlines, filled; runs marked AsText (a label's name and price) are text in the built-in
// sans face, so that a PDF of them stays searchable. Never a resampled bitmap.
#include <QPointF>

#include "engine/drawing.h"

class QPainter;

namespace codicebarre {

// Paints the drawing with its top-left corner at originDots (device dots, which may be
// fractional: a printer offset), dpi dots per inch. The painter's transform is taken to be the
// device's own (one unit one dot); the painter's state is restored afterwards.
void PaintDrawing(QPainter& painter, const Drawing& drawing, double dpi, QPointF originDots = {});

}  // namespace codicebarre
