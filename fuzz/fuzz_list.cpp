// The batch list reader on arbitrary text, and spreadsheet tables written and read back.
#include "fuzz/check.h"
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  codicebarre::fuzz::Check(codicebarre::fuzz::ListCsvEntry({data, size}));
  return 0;
}
