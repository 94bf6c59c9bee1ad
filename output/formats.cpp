#include "output/formats.h"

#include <array>

namespace codicebarre {
namespace {

constexpr std::array<FileKindInfo, 5> kKinds = {{
    {FileKind::Bmp, "bmp", ".bmp", "Bitmap", false},
    {FileKind::Png, "png", ".png", "PNG", false},
    {FileKind::Svg, "svg", ".svg", "SVG", true},
    {FileKind::Pdf, "pdf", ".pdf", "PDF", true},
    {FileKind::Eps, "eps", ".eps", "EPS", true},
}};

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

std::span<const FileKindInfo> FileKinds() {
  return kKinds;
}

const FileKindInfo& InfoOf(FileKind kind) {
  for (const FileKindInfo& info : kKinds)
    if (info.kind == kind) return info;
  return kKinds.front();
}

std::optional<FileKind> KindFromFileName(std::string_view fileName) {
  // The extension's dot is in the last component, and a leading dot starts none.
  const std::size_t slash = fileName.find_last_of("/\\");
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot <= start) return std::nullopt;
  return KindFromName(fileName.substr(dot + 1));
}

std::optional<FileKind> KindFromName(std::string_view name) {
  for (const FileKindInfo& info : kKinds)
    if (SameLetters(name, info.name)) return info.kind;
  return std::nullopt;
}

std::string KindNames(std::string_view lastJoin) {
  std::string out;
  std::string_view pending;
  for (const FileKindInfo& info : kKinds) {
    if (!pending.empty()) {
      if (!out.empty()) out += ", ";
      out += pending;
    }
    pending = info.name;
  }
  if (!out.empty()) out += lastJoin;
  out += pending;
  return out;
}

std::string DialogFilter(FileKind kind) {
  const FileKindInfo& info = InfoOf(kind);
  return std::string(info.caption) + " (*" + std::string(info.extension) + ")";
}

}  // namespace codicebarre
