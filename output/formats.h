#pragma once
// Every kind of file the programs write, declared once: its name on the command line, its
// extension, its caption in the save dialog and whether it is drawn from the drawing list or
// from a picture. A new kind added here reaches the command line's --format and file names and
// the window's save dialog alike.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/settings.h"

namespace codicebarre {

enum class FileKind { Bmp, Png, Svg, Pdf, Eps };

struct FileKindInfo {
  FileKind kind;
  std::string_view name;       // --format's value: "png"
  std::string_view extension;  // ".png"
  std::string_view caption;    // the save dialog's filter: "PNG" for "PNG (*.png)"
  bool vector;                 // drawn from the drawing list, not from a picture
};

// Every kind, BMP (the default) first, in the order the programs offer them.
std::span<const FileKindInfo> FileKinds();
const FileKindInfo& InfoOf(FileKind kind);

inline bool IsVector(FileKind kind) {
  return InfoOf(kind).vector;
}
inline std::string_view Extension(FileKind kind) {
  return InfoOf(kind).extension;
}

// The kind whose extension a file name ends with (any case); nothing for any other name.
std::optional<FileKind> KindFromFileName(std::string_view fileName);
// The kind of a --format value such as "png" (any case); nothing for any other value.
std::optional<FileKind> KindFromName(std::string_view name);
// The kinds' names for a message, the last two joined by lastJoin: "bmp, png, svg, pdf o eps".
std::string KindNames(std::string_view lastJoin);
// The save dialog's filter for the kind: "PNG (*.png)".
std::string DialogFilter(FileKind kind);

// How a file is written: its kind, and for the pictures (BMP, PNG) the bits per pixel and the
// resolution the file states; for SVG whether the digits stay text.
struct FileFormat {
  FileKind Kind = FileKind::Bmp;
  // 1: black and white, 8: grey, 24: colour. 0: the kind's own: BMP 24; PNG 8-bit grey when
  // every pixel is grey (a barcode always is), colour otherwise, so the exact pixels are kept.
  int Depth = 0;
  double Dpi = kScreenDpi;
  bool TextAsText = false;  // SVG: the digits as selectable text instead of outlines
};

}  // namespace codicebarre
