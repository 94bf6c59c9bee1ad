#pragma once
// Pages of labels read back as a user's tools see them: a PDF's pages rendered by pdftoppm, its
// page count and text from pdfinfo and pdftotext, each cell cut out and decoded by itself
// (zxing-cpp stops on a picture holding two identical codes, zbarimg counts them once), the
// symbol's place measured from its ink; and ZPL's graphic field turned back into a picture.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/drawing.h"
#include "graphics/bitmap.h"

namespace codicebarre::testing {

// Page page (from 1) of the PDF at dpi, or nothing when pdftoppm failed. POSIX tests only.
std::optional<gfx::Bitmap> RenderPdfPage(const std::filesystem::path& pdf, int page, int dpi);
// The page count pdfinfo reports, or -1.
int PdfPageCount(const std::filesystem::path& pdf);
// The text pdftotext finds, pages split by form feeds.
std::string PdfText(const std::filesystem::path& pdf);
// Every content stream of the PDF, inflated and joined: what its pages draw.
std::string PdfContentStreams(const std::filesystem::path& pdf);

// The part of the picture inside the box (millimetres from its top-left corner at dpi).
gfx::Bitmap CropMm(const gfx::Bitmap& picture, const Box& mm, double dpi);

// Both readers on one picture: zxing-cpp's number and zbarimg's (through a PPM file in folder),
// nothing for a reader that read nothing or is missing.
struct Readings {
  std::optional<std::string> zxing;
  std::optional<std::string> zbar;
};
Readings ReadBoth(const gfx::Bitmap& picture, const std::filesystem::path& folder);

// Where a symbol's first bar starts and its bars' tops are, in millimetres from the picture's
// top-left corner: scanning the row probeMm below the top for the first dark pixel from the left,
// then up that bar's column. Nothing when the row holds no ink.
struct BarOrigin {
  double leftMm = 0;
  double topMm = 0;
};
std::optional<BarOrigin> FirstBar(const gfx::Bitmap& picture, double dpi, double probeMm);

// One ZPL label read back: its ^PW and ^LL, and the ^GFA graphic field as a picture (ink black).
struct ZplReadBack {
  int width = 0;   // ^PW, dots
  int length = 0;  // ^LL, dots
  gfx::Bitmap picture;
};
// The labels of a ZPL text, ^XA to ^XZ each; empty when a field is malformed.
std::vector<ZplReadBack> ReadZpl(const std::string& zpl);

}  // namespace codicebarre::testing
