#pragma once
// Vector output: a drawing list written as an SVG, PDF or EPS file with exact geometry. The page
// is the drawing (the symbol with its light margins); bars are exact rectangles and the digits
// are filled outlines of the built-in font, so no font is needed to open the file. Reached
// through output/file.h.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/drawing.h"
#include "output/formats.h"
#include "util/error.h"

namespace codicebarre {

// Millimetres one unit of the drawing takes on the page: 25.4 / Dpi for pixel drawings,
// ModuleMm for module drawings.
double MillimetresPerUnit(const Drawing& drawing);

// Why a vector file of this kind cannot hold the drawing's page, or success: a PDF or EPS side
// beyond 14400 points, which readers do not open; SVG has no such bound.
Error VectorPageRefusal(const Drawing& drawing, FileKind kind);

// The whole file in memory (format.Kind SVG, PDF or EPS). On failure *file is left empty and the
// error says why (Italian).
Error EncodeVector(const Drawing& drawing, const FileFormat& format,
                   std::vector<std::uint8_t>* file);

// Millimetres with a decimal comma: "37,29".
std::string MillimetresText(double mm, int decimals);
// A page's size as reported: "37,29 x 25,93 mm".
std::string PageSizeText(double widthMm, double heightMm);

}  // namespace codicebarre
