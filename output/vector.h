#pragma once
// Vector output: a drawing list written as an SVG, PDF or EPS file with exact geometry. The page
// is the drawing (the symbol with its light margins); bars are exact rectangles and the digits
// are filled outlines of the built-in font, so no font is needed to open the file. Reached
// through output/file.h.
#include <cstdint>
#include <vector>

#include "engine/drawing.h"
#include "output/formats.h"
#include "util/error.h"

namespace codicebarre {

// Millimetres one unit of the drawing takes on the page: 25.4 / Dpi for pixel drawings,
// ModuleMm for module drawings.
double MillimetresPerUnit(const Drawing& drawing);

// Whether files of this vector kind can be written here: PDF and EPS need the cairo library,
// opened by the first call rather than when the program starts. The error (Italian) says what is
// missing.
Error CheckVectorKind(FileKind kind);

// The whole file in memory (format.Kind SVG, PDF or EPS). On failure *file is left empty and the
// error says why (Italian).
Error EncodeVector(const Drawing& drawing, const FileFormat& format,
                   std::vector<std::uint8_t>* file);

}  // namespace codicebarre
