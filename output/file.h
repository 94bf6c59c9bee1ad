#pragma once
// The one way out for a drawing: its file's bytes in any kind of output/formats.h, and the file
// written atomically. The window's "Salva" and "Copia", the command line and the fuzzers all
// come through here, so both programs write the same bytes for the same drawing.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/drawing.h"
#include "graphics/bitmap.h"
#include "output/formats.h"
#include "util/error.h"

namespace codicebarre {

// The report line of the file: its size in pixels for BMP and PNG ("Dimensioni: 644x252"), its
// page in millimetres for the vector kinds ("Dimensioni: 37,29 x 25,93 mm").
std::string SizeCaption(const Drawing& drawing, FileKind kind);

// Why a file of this kind cannot hold the drawing, or success: a vector page beyond what its
// readers open (a raster picture's limits are the drawing's own, checked when it is drawn).
Error SizeRefusal(const Drawing& drawing, FileKind kind);

// The file's bytes for a drawing. BMP and PNG hold its picture: picture when the caller already
// has it (it must be the drawing's), otherwise drawn here. On failure *bytes is left empty and
// the error says why (Italian).
Error Encode(const Drawing& drawing, const FileFormat& format, std::vector<std::uint8_t>* bytes,
             const gfx::Bitmap* picture = nullptr);

// The file's bytes for a picture alone: BMP and PNG only, a vector kind needs the drawing.
Error Encode(const gfx::Bitmap& picture, const FileFormat& format,
             std::vector<std::uint8_t>* bytes);

// The picture's file written into an open file as it is made: BMP a row at a time, without the
// whole file in memory, for a writer that hands out the file (platform::FileFiller). False when
// a write failed (errno says why) or the kind is not a picture's.
bool WritePicture(const gfx::Bitmap& picture, const FileFormat& format, std::FILE* file);

// The file written beside path and renamed over it when complete (platform::WriteFileAtomically):
// never a partial file under the final name. The message on failure is Italian, without the path.
Error Save(const Drawing& drawing, const FileFormat& format, const std::filesystem::path& path,
           const gfx::Bitmap* picture = nullptr);
Error Save(const gfx::Bitmap& picture, const FileFormat& format, const std::filesystem::path& path);

}  // namespace codicebarre
