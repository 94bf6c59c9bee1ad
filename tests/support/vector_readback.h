#pragma once
// Vector files rendered back to pixels by programs we did not write: rsvg-convert for SVG,
// pdftoppm for PDF, Ghostscript for EPS. Runs commands: POSIX tests only.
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

// Whether xmllint accepts the file as well-formed XML.
bool XmllintAccepts(const std::filesystem::path& file);

}  // namespace codicebarre::testing
