#include "output/file.h"

#include <new>

#include "engine/picture_size.h"
#include "engine/raster.h"
#include "output/bmp.h"
#include "output/png.h"
#include "output/vector.h"
#include "platform/atomic_file.h"
#include "util/unicode.h"

namespace codicebarre {
namespace {

constexpr const char* kNeedsDrawing =
    "un file vettoriale si disegna dal disegno, non da un'immagine";

}  // namespace

std::string SizeCaption(const Drawing& drawing, FileKind kind) {
  if (IsVector(kind)) {
    const double mm = MillimetresPerUnit(drawing);
    return "Dimensioni: " + PageSizeText(drawing.Width * mm, drawing.Height * mm);
  }
  return ToUtf8(SizeCaption({RasterWidth(drawing), RasterHeight(drawing)}));
}

Error SizeRefusal(const Drawing& drawing, FileKind kind) {
  return IsVector(kind) ? VectorPageRefusal(drawing, kind) : Error();
}

Error Encode(const gfx::Bitmap& picture, const FileFormat& format,
             std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  switch (format.Kind) {
    case FileKind::Bmp:
      try {
        *bytes = EncodeBmp(picture, format.Depth, format.Dpi);
      } catch (const std::bad_alloc&) {
        bytes->clear();
        return Error("memoria insufficiente per il BMP");
      }
      return {};
    case FileKind::Png:
      return EncodePng(picture, format.Depth, format.Dpi, bytes);
    case FileKind::Svg:
    case FileKind::Pdf:
    case FileKind::Eps:
      break;
  }
  return Error(kNeedsDrawing);
}

Error Encode(const Drawing& drawing, const FileFormat& format, std::vector<std::uint8_t>* bytes,
             const gfx::Bitmap* picture) {
  if (IsVector(format.Kind)) return EncodeVector(drawing, format, bytes);
  if (picture) return Encode(*picture, format, bytes);
  return Encode(RasterizeDrawing(drawing), format, bytes);
}

bool WritePicture(const gfx::Bitmap& picture, const FileFormat& format, std::FILE* file) {
  if (format.Kind == FileKind::Bmp) return WriteBmp(picture, file, format.Depth, format.Dpi);
  std::vector<std::uint8_t> bytes;
  if (Encode(picture, format, &bytes)) return false;
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

Error Save(const gfx::Bitmap& picture, const FileFormat& format,
           const std::filesystem::path& path) {
  if (format.Kind == FileKind::Bmp)
    return platform::WriteFileAtomically(
        path, [&](std::FILE* f) { return WriteBmp(picture, f, format.Depth, format.Dpi); });
  std::vector<std::uint8_t> bytes;
  if (Error e = Encode(picture, format, &bytes)) return e;
  return platform::WriteFileAtomically(path, bytes.data(), bytes.size());
}

Error Save(const Drawing& drawing, const FileFormat& format, const std::filesystem::path& path,
           const gfx::Bitmap* picture) {
  if (!IsVector(format.Kind))
    return picture ? Save(*picture, format, path) : Save(RasterizeDrawing(drawing), format, path);
  std::vector<std::uint8_t> bytes;
  if (Error e = EncodeVector(drawing, format, &bytes)) return e;
  return platform::WriteFileAtomically(path, bytes.data(), bytes.size());
}

}  // namespace codicebarre
