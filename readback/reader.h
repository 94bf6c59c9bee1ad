#pragma once
// The reader: one EAN/UPC symbol found in a grey picture, as a scanner would. Implemented over
// zxing-cpp (zxing_reader.cpp), or absent (no_reader.cpp) in a build without it.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/check_digit.h"

namespace codicebarre::readback {

// A grey picture somewhere in memory: one byte per dot (0 black, 255 white), DotStride bytes
// from one dot to the next and RowStride from one row to the next, so that a view can pick one
// channel of an RGB picture or every other dot and row without copying.
struct GreyView {
  const std::uint8_t* Data = nullptr;
  int Width = 0;
  int Height = 0;
  int RowStride = 0;
  int DotStride = 1;
};

struct SymbolRead {
  std::string Number;  // the digits as the reader gives them (a UPC-A in 12)
  Symbology Kind = Symbology::Ean13;
  int Row = 0;  // a row of the picture where the symbol was read
};

// Whether this build has a reader at all.
bool ReaderAvailable();

// Looks for one EAN-13, UPC-A or EAN-8 symbol along the rows of the picture, as it stands (no
// rotation, no scaling down): what a hand scanner across the bars does. Nothing when no symbol
// reads, or without a reader. Safe to call from several threads at once.
std::optional<SymbolRead> ReadEanUpc(const GreyView& picture);

}  // namespace codicebarre::readback
