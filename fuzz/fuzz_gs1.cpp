// GS1 element strings and the four GS1 symbols drawn from arbitrary text.
#include "fuzz/check.h"
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  codicebarre::fuzz::Check(codicebarre::fuzz::Gs1Entry({data, size}));
  return 0;
}
