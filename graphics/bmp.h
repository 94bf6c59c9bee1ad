#pragma once
// Windows BMP files: 14-byte file header "BM", 40-byte information header, a palette for 1 and 8
// bits per pixel (black and white; 256 greys), bottom-up rows padded to four bytes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "util/error.h"

namespace codicebarre::gfx {

// The whole file in memory; format.Depth is 1, 8 or 24 (anything else counts as 24).
std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap, const FileFormat& format = {});

// The same bytes written to an open file a row at a time; false when a write failed.
bool WriteBmp(const Bitmap& bitmap, std::FILE* file, const FileFormat& format = {});

// Writes the file through a temporary in the same folder that replaces the target only once it
// is complete, so a failed write never leaves a truncated picture or destroys an older file.
// Devices, FIFOs, sockets, folders, hard-linked and read-only files are refused; a symbolic
// link's target is replaced (platform::WriteFileAtomically). The message on failure is Italian,
// without the path.
Error SaveBmp(const Bitmap& bitmap, const std::filesystem::path& path);

}  // namespace codicebarre::gfx
