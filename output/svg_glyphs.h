#pragma once
// Glyph outlines as SVG path data, and those of OCR-B's characters that the gs1 layout draws in
// every file made in advance, so that one SVG code need not have FreeType load the face and
// interpret the glyphs.
#include <span>
#include <string>

#include "graphics/font.h"

namespace codicebarre {

// An outline as SVG path data in the face's design units (whole numbers: exact, and half the
// text of the same points in ems); empty for a glyph with no ink.
std::string SvgPathOf(const gfx::GlyphOutline& outline);

// What SvgPathOf(gfx::OutlineOf(OcrB, character)) gives, with the outline's advance and design
// units per em (the test compares each with FreeType's outline).
struct KnownSvgGlyph {
  char32_t character;
  int advance;     // design units
  int unitsPerEm;  // design units per em
  const char* path;
};
std::span<const KnownSvgGlyph> KnownOcrBSvgGlyphs();

}  // namespace codicebarre
