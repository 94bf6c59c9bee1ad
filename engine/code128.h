#pragma once
// Code 128 (ISO/IEC 15417): the symbol characters chosen for the shortest symbol from code sets
// A, B and C, with shifts, and their bar and space widths from the standard's table. GS1-128 is
// Code 128 with FNC1 in first position (engine/gs1_linear.h).
#include <span>
#include <vector>

namespace codicebarre::code128 {

// In an input sequence, FNC1; every other value is an ASCII character, 0 to 127.
inline constexpr int kFnc1 = -1;

// The symbol characters' values of the input: start character, data in the fewest characters
// (code sets switched or shifted where that saves), check character and stop character.
// Requires every value to be kFnc1 or 0-127.
std::vector<int> Codewords(std::span<const int> input);

// The widths in modules of the bars and spaces of the symbol, a bar first: six per character
// and seven for the stop character (with its final bar).
std::vector<int> Widths(std::span<const int> codewords);

// The symbol's width in modules, quiet zones aside: 11 per character and 13 for the stop.
int SymbolModules(std::span<const int> codewords);

}  // namespace codicebarre::code128
