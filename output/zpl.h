#pragma once
// ZPL for thermal label printers: each label a 1-bit picture at the printer's resolution, sent as
// one graphic field (^GF) with the label's width (^PW) and length (^LL) in dots.
#include <string>

#include "graphics/bitmap.h"

namespace codicebarre {

// The resolutions label printers print at.
inline constexpr int kZplResolutions[] = {203, 300, 600};

// One label's format, ^XA to ^XZ: the picture from the top-left corner, ink where IsInk says so,
// as an uncompressed ASCII-hex graphic field.
std::string ZplLabel(const gfx::Bitmap& label);

}  // namespace codicebarre
