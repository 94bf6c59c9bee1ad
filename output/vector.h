#pragma once
// Vector output: a drawing list written as an SVG, PDF or EPS file with exact geometry. The page
// is the drawing (the symbol with its light margins); bars are exact rectangles and the digits
// are filled outlines of the built-in font, so no font is needed to open the file.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/drawing.h"
#include "util/error.h"

namespace codicebarre {

enum class VectorFormat { Svg, Pdf, Eps };

struct VectorOptions {
  // SVG only: the digits as selectable text in a list of font families (the built-in face
  // first), instead of outlines. Ignored by PDF and EPS.
  bool TextAsText = false;
};

// Millimetres one unit of the drawing takes on the page: 25.4 / Dpi for pixel drawings,
// ModuleMm for module drawings.
double MillimetresPerUnit(const Drawing& drawing);

// Whether files of this format can be written here: PDF and EPS need the cairo library, opened by
// the first call rather than when the program starts. The error (Italian) says what is missing.
Error CheckVectorFormat(VectorFormat format);

// The whole file in memory. On failure *file is left empty and the error says why (Italian).
Error WriteVector(const Drawing& drawing, VectorFormat format, const VectorOptions& options,
                  std::vector<std::uint8_t>* file);

// The file written beside path and renamed over it when complete: never a partial file under
// the final name. A failed write gives the system's reason as the message.
Error SaveVector(const Drawing& drawing, VectorFormat format, const VectorOptions& options,
                 const std::filesystem::path& path);

}  // namespace codicebarre
