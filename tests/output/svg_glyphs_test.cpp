// The SVG glyphs of OCR-B made in advance are what FreeType's outlines of the built-in face give,
// for every character whose ink box the gs1 layout knows in advance (the characters of its
// human-readable line).
#include "output/svg_glyphs.h"

#include <gtest/gtest.h>

#include <string>

namespace codicebarre {
namespace {

TEST(SvgGlyphs, OcrBGlyphsMadeInAdvanceAreFreeTypesOutlines) {
  for (const char32_t c : gfx::CharactersWithKnownInk()) {
    const gfx::GlyphOutline& outline = gfx::OutlineOf(gfx::Typeface::OcrB, c);
    const std::string path = SvgPathOf(outline);
    const KnownSvgGlyph* known = nullptr;
    for (const KnownSvgGlyph& k : KnownOcrBSvgGlyphs())
      if (k.character == c) known = &k;
    // On a difference, the entry to put in output/svg_glyphs.cpp.
    const std::string entry =
        "{U'" + std::string(1, static_cast<char>(c)) + "', " +
        std::to_string(static_cast<long long>(outline.Advance * outline.UnitsPerEm + 0.5)) + ", " +
        std::to_string(outline.UnitsPerEm) + ", \"" + path + "\"},";
    if (!known) {
      ADD_FAILURE() << entry;
      continue;
    }
    EXPECT_EQ(known->path, path) << entry;
    EXPECT_EQ(known->unitsPerEm, outline.UnitsPerEm) << entry;
    EXPECT_EQ(static_cast<double>(known->advance) / known->unitsPerEm * known->unitsPerEm,
              outline.Advance * outline.UnitsPerEm)
        << entry;
    EXPECT_FALSE(path.empty());
  }
}

}  // namespace
}  // namespace codicebarre
