#pragma once
// The reader: one symbol found in a grey picture, as a scanner would. Implemented over
// zxing-cpp (zxing_reader.cpp), or absent (no_reader.cpp) in a build without it.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/check_digit.h"
#include "engine/symbology/kinds.h"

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
  // The digits as the reader gives them (a UPC-A in 12, a UPC-E in 8), or a GS1 symbol's content
  // as the reader transmits it (its FNC1 separators as 0x1D).
  std::string Number;
  std::string AddOn;  // the add-on's digits, when one was asked for and read
  // The kind the read is reported under: for EAN/UPC the format read (EAN-13, UPC-A, EAN-8,
  // UPC-E), for a GS1 symbol the kind asked.
  Symbology Kind = Symbology::Ean13;
  int Row = 0;  // a row of the picture where the symbol was read
};

// Whether this build has a reader at all, and why not (Italian, one line) when it has none.
bool ReaderAvailable();
std::string WhyNoReader();

// One symbol of the kind, read with its row's reader formats (engine/symbology/kinds.h).
// EAN/UPC (a row without a reader identifier): with its add-on when addOn (a symbol without one
// then reads as nothing), along the rows of the picture as it stands (no rotation, no scaling
// down), what a hand scanner across the bars does; two rows must agree; the picture is meant to
// be a band of rows across the bars, so only rows near its middle are tried. A GS1 symbol:
// anywhere in the picture, only when its symbology identifier is the row's GS1 one (]I1, ]C1,
// ]Q1, ]d2). Nothing when no symbol reads, or without a reader. Safe to call from several
// threads at once.
std::optional<SymbolRead> ReadSymbol(const GreyView& picture, Symbology kind, bool addOn = false);

// What the reader is asked: the row's formats (zxing-cpp's names, "|" between them), the GS1
// symbology identifier the read must carry (empty for EAN/UPC) and whether an add-on must read.
// The reader (zxing_reader.cpp, or the module the command line opens) knows no kind: a new
// family is a new row, never a new entry here.
struct ReaderAsk {
  const char* Formats;
  const char* Identifier;
  bool AddOn;
};
// A read: the content, the add-on, the format read (zxing-cpp's name) and the row.
struct FormatRead {
  std::string Content;
  std::string AddOn;
  std::string Format;
  int Row = 0;
};
std::optional<FormatRead> ReadFormats(const GreyView& picture, const ReaderAsk& ask);

}  // namespace codicebarre::readback
