#include "util/decimal.h"

#include <cstdio>
#include <string>

namespace codicebarre {

std::string DecimalComma(double value, int decimals) {
  // Large enough for any double in %f: 309 digits before the point, the sign, the decimals.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s = buf;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

std::string ShortDecimal(double value, int decimals) {
  std::string s = DecimalComma(value, decimals);
  if (s.find(',') == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == ',') s.pop_back();
  return s;
}

}  // namespace codicebarre
