#include "readback/reader.h"

namespace codicebarre::readback {

bool ReaderAvailable() {
  return false;
}

std::optional<SymbolRead> ReadEanUpc(const GreyView&, Symbology) {
  return std::nullopt;
}

}  // namespace codicebarre::readback
