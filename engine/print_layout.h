#pragma once
// The print layout ("--layout gs1"): the symbol in modules with the light margins, bar heights and
// OCR-B digits of the GS1 General Specifications, for a device of a given resolution.
#include <optional>
#include <string>

#include "engine/drawing.h"
#include "engine/settings.h"
#include "engine/symbology/resolve.h"
#include "util/result.h"

namespace codicebarre {

// The reason when the settings draw nothing (a module below one dot, a bar height of 0 or less),
// or (kind Size) for a picture larger than the program draws. exact: the module and bar height
// in millimetres (SymbolSettings::ModuleMm, HeightMm) rather than whole dots.
Result<Drawing> DrawGs1(const SymbolSettings& settings, const Symbol& symbol, bool exact);

}  // namespace codicebarre
