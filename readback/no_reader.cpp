#include "readback/reader.h"

namespace codicebarre::readback {

bool ReaderAvailable() {
  return false;
}

std::string WhyNoReader() {
  return "questa versione non rilegge i disegni (è stata compilata senza zxing-cpp)";
}

std::optional<SymbolRead> ReadEanUpc(const GreyView&, Symbology, bool) {
  return std::nullopt;
}

std::optional<std::string> ReadGs1Symbol(const GreyView&, Symbology) {
  return std::nullopt;
}

}  // namespace codicebarre::readback
