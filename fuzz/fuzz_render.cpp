// The whole render: code text as arbitrary UTF-16, bar height and module width from the input.
#include "fuzz/check.h"
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  codicebarre::fuzz::Check(codicebarre::fuzz::RenderEntry({data, size}));
  return 0;
}
