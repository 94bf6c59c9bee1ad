#pragma once
// The reader: one EAN/UPC symbol found in a grey picture, as a scanner would. Implemented over
// zxing-cpp (zxing_reader.cpp), or absent (no_reader.cpp) in a build without it.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/check_digit.h"

namespace codicebarre::readback {

// A grey picture somewhere in memory: one byte per dot (0 black, 255 white), the dots of a row
// side by side (zxing-cpp would copy a view with gaps between them whole first), RowStride bytes
// from one row to the next.
struct GreyView {
  const std::uint8_t* Data = nullptr;
  int Width = 0;
  int Height = 0;
  int RowStride = 0;
};

struct SymbolRead {
  std::string Number;  // the digits as the reader gives them (a UPC-A in 12, a UPC-E in 8)
  std::string AddOn;   // the add-on's digits, when one was asked for and read
  Symbology Kind = Symbology::Ean13;  // Ean13, UpcA, Ean8 or UpcE
  int Row = 0;                        // a row of the picture where the symbol was read
};

// Whether this build has a reader at all, and why not (Italian, one line) when it has none.
bool ReaderAvailable();
std::string WhyNoReader();

// Looks for one symbol of the expected family (EAN-13 and UPC-A, EAN-8, or UPC-E), with its
// add-on when addOn (a symbol without one then reads as nothing), along the rows of the
// picture, as it stands (no rotation, no scaling down): what a hand scanner across the bars does.
// Two rows must agree. The picture is meant to be a band of rows across the bars, so only rows
// near its middle are tried. Nothing when no symbol reads, or without a reader. Safe to call from
// several threads at once.
std::optional<SymbolRead> ReadEanUpc(const GreyView& picture, Symbology expected,
                                     bool addOn = false);

// The content of one GS1 symbol of the kind (ITF-14, GS1-128, QR Code, Data Matrix) anywhere in
// the picture, as the reader transmits it (a GS1 symbol's FNC1 separators as 0x1D), only when its
// symbology identifier is the GS1 one (]I1, ]C1, ]Q1, ]d2).
std::optional<std::string> ReadGs1Symbol(const GreyView& picture, Symbology kind);

}  // namespace codicebarre::readback
