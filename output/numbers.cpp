#include "output/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace codicebarre {

// A coordinate to 6 decimals, trailing zeros dropped: a millionth of a unit is far below any
// printer's dot, and the files stay short.
void AppendNumber(std::string& out, double value) {
  char buf[64];
  // Whole numbers (most of a pixel drawing's edges) the short way.
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    const auto whole = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    out.append(buf, whole.ptr);
    return;
  }
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) {  // too long for fixed notation: not a page size we write
    r = std::to_chars(buf, buf + sizeof buf, value);
    if (r.ec != std::errc()) r.ptr = buf;
  }
  char* end = r.ptr;
  if (std::find(buf, end, '.') != end) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  out.append(text == "-0" || text.empty() ? "0" : text);
}

// A factor that multiplies whole design units: to the digits that give back the same double
// (60 / 2048 is 0.029296875), since six decimals would move an outline's far edge.
void AppendExactNumber(std::string& out, double value) {
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  if (r.ec != std::errc() || !std::isfinite(value)) {
    AppendNumber(out, value);
    return;
  }
  out.append(buf, r.ptr);
}

std::string Number(double value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

}  // namespace codicebarre
