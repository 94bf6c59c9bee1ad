#pragma once
// Vector files rendered back to pixels by programs we did not write: rsvg-convert for SVG,
// pdftoppm for PDF, Ghostscript for EPS (runs commands: POSIX tests only); an SVG file's own
// numbers read back.
#include <filesystem>
#include <optional>
#include <string>

#include "graphics/bitmap.h"
#include "tests/support/command.h"

namespace codicebarre::testing {

// Renders the file (its kind from the extension) at dpi on a white page into png, and reads it
// back; nothing when the renderer failed.
std::optional<gfx::Bitmap> RenderBack(const std::filesystem::path& file, int dpi,
                                      const std::filesystem::path& png);

// The page size of a PDF file in millimetres as pdfinfo reports it.
std::optional<std::pair<double, double>> PdfPageMm(const std::filesystem::path& file);

// Sizes read back from the numbers of an SVG file that draws its bars as one path of
// rectangles ("M left top H right V bottom H left Z"), in millimetres through the page's size and
// viewBox; nothing when the file is not so.
struct SvgGeometry {
  double widthMm = 0, heightMm = 0;  // the page
  double firstBarMm = 0;             // width of the leftmost bar
  double shortestBarMm = 0;          // height of the shortest bar
};
std::optional<SvgGeometry> SvgGeometryMm(const std::string& svg);

// Whether xmllint accepts the file as well-formed XML.
bool XmllintAccepts(const std::filesystem::path& file);

}  // namespace codicebarre::testing
