#pragma once
// Writing a whole file so that readers see either the old file or the complete new one.
// This is the one place that knows how each operating system flushes and replaces files.
#include <cstddef>
#include <filesystem>
#include <string>

namespace codicebarre::platform {

// Writes data to a temporary file beside path, flushes it to the disk and renames it over
// path. On failure the temporary is removed, an existing file at path is left untouched, and
// error receives the system's reason (UTF-8). An existing folder at path is an error.
bool WriteFileAtomically(const std::filesystem::path& path, const void* data, std::size_t size,
                         std::string* error);

}  // namespace codicebarre::platform
