// The file-name and text helpers on arbitrary UTF-16 folders, names and extensions.
#include "fuzz/check.h"
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  codicebarre::fuzz::Check(codicebarre::fuzz::FileNamesEntry({data, size}));
  return 0;
}
