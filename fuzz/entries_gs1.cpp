// The GS1 symbols' input surface: element strings, Digital Link addresses, Code 128's choice of
// code sets and the four symbols' drawings.
#include <algorithm>
#include <string_view>

#include "engine/code128.h"
#include "engine/gs1_ai.h"
#include "engine/gs1_symbols.h"
#include "engine/picture_size.h"
#include "fuzz/entries.h"

namespace codicebarre::fuzz {
namespace {

// GS1's set of 82, and "#" of the set of 39 (the CPID, (8010)).
bool Cset82OrSeparator(char c) {
  return c == gs1::kGroupSeparator || c == '#' ||
         ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) ||
         std::string_view("!\"%&'()*+,-./:;<=>?_").find(c) != std::string_view::npos;
}

// The codewords' values, their check character and a recount of the fewest-character claim
// against the one-set encodings (all B, or all A where every character is in A).
std::string CheckCode128(const std::vector<int>& input) {
  const std::vector<int> cw = code128::Codewords(input);
  if (cw.size() < 3 || cw.back() != 106 || cw.front() < 103 || cw.front() > 105)
    return "Code 128: start or stop character missing";
  long sum = cw.front();
  for (std::size_t i = 1; i + 2 < cw.size(); ++i) {
    if (cw[i] < 0 || cw[i] > 102) return "Code 128: a data value out of range";
    sum += static_cast<long>(i) * cw[i];
  }
  if (cw[cw.size() - 2] != sum % 103) return "Code 128: wrong check character";
  // Set B alone (with a shift for each control character) is one possible encoding.
  std::size_t oneSet = 3;
  for (int c : input) oneSet += (c >= 0 && c < 32) ? 2 : 1;
  if (cw.size() > oneSet) return "Code 128: longer than the set B encoding";
  return {};
}

}  // namespace

std::string Gs1Entry(Input data) {
  if (data.empty()) return {};
  const std::uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data.data()) + 1, data.size() - 1);

  std::vector<int> input;
  for (char c : text) input.push_back((c & 0x80) ? code128::kFnc1 : (c & 0x7F));
  if (std::string broken = CheckCode128(input); !broken.empty()) return broken;

  gs1::ElementString s;
  if (!gs1::ParseElementString(text, &s)) {
    const std::string fnc1 = gs1::FNC1Data(s);
    if (!std::all_of(fnc1.begin(), fnc1.end(), Cset82OrSeparator))
      return "element string: a character outside sets 82 and 39 in the data";
    // Written again with square brackets (no "[" is data in set 82) it reads as the same.
    std::string square;
    for (const gs1::Element& e : s.Elements) square += "[" + e.Ai + "]" + e.Data;
    gs1::ElementString again;
    if (gs1::ParseElementString(square, &again)) return "element string: rewritten, it is refused";
    if (again.Elements != s.Elements) return "element string: rewritten, it reads otherwise";
    std::string address;
    if (!gs1::DigitalLinkAddress(s, gs1::kDefaultResolver, &address) &&
        address.find_first_of(" #\"<>\\^`{|}") != std::string::npos)
      return "Digital Link: an unescaped character in the address";
  }

  constexpr Symbology kGs1Kinds[] = {Symbology::Itf14, Symbology::Gs1_128, Symbology::Gs1Qr,
                                     Symbology::Gs1DataMatrix};
  const Symbology kind = kGs1Kinds[mode % 4];
  SymbolSettings settings;
  settings.Layout = SymbolLayout::Gs1;
  settings.ModuleWidth = 1 + (mode >> 2) % 3;
  settings.Dpi = 100;
  Drawing d;
  if (DrawGs1Symbol(kind, settings, {}, text, false, &d)) return {};
  for (const FilledRect& r : d.Rects)
    if (r.Area.Left < 0 || r.Area.Top < 0 || r.Area.Right > d.Width + 1e-9 ||
        r.Area.Bottom > d.Height + 1e-9 || !(r.Area.Left < r.Area.Right))
      return "GS1 symbol: a shape outside the picture or empty";
  return {};
}

}  // namespace codicebarre::fuzz
