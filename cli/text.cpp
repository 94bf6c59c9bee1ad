#include "cli/text.h"

namespace codicebarre::cli {

std::string Escaped(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  auto escape = [&out](unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F)
        escape(c);
      else
        out += static_cast<char>(c);
      ++i;
      continue;
    }
    // One whole, well-formed UTF-8 character is copied; anything else is escaped byte by byte.
    const std::size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    const std::u16string one = len && i + len <= s.size() ? FromUtf8(s.substr(i, len)) : u"";
    const bool wellFormed = !one.empty() && one.find(u'\uFFFD') == std::u16string::npos;
    if (!wellFormed || (one.size() == 1 && one[0] >= 0x80 && one[0] <= 0x9F)) {
      escape(c);
      ++i;
      continue;
    }
    out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

std::filesystem::path PathFromUtf8(std::string_view s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

std::string PathToUtf8(const std::filesystem::path& p) {
  const std::u8string u = std::filesystem::path(p).make_preferred().u8string();
  return std::string(u.begin(), u.end());
}

std::string CodePlace(const std::string& place, std::string_view code) {
  const std::string value = "«" + Escaped(code) + "»";
  return place.empty() ? value : place + ": " + value;
}

std::string MidSentence(std::string_view reason) {
  std::string said(reason);
  // A name may have capitals inside its first word too ("DataBar Limited: …"): kept.
  std::size_t end = 1;
  while (end < said.size() && said[end] >= 'a' && said[end] <= 'z') ++end;
  const bool name = end < said.size() && said[end] >= 'A' && said[end] <= 'Z';
  if (!name && said.size() >= 2 && said[0] >= 'A' && said[0] <= 'Z' && said[1] >= 'a' &&
      said[1] <= 'z')
    said[0] = static_cast<char>(said[0] - 'A' + 'a');
  return said;
}

std::string AboutCode(const std::string& place, std::string_view code, std::string_view reason) {
  return CodePlace(place, code) + ": " + MidSentence(reason);
}

}  // namespace codicebarre::cli
