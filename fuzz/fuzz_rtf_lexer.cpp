// The rich-text lexer alone on arbitrary bytes: no Qt, so many more inputs a second than the
// whole reader gets.
#include "fuzz/check.h"
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  codicebarre::fuzz::Check(codicebarre::fuzz::RtfLexerEntry({data, size}));
  return 0;
}
