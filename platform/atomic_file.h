#pragma once
// Writing a whole file so that readers see either the old file or the complete new one.
// This is the one place that knows how each operating system flushes and replaces files.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace codicebarre::platform {

// Writes data to a temporary file beside path, flushes it to the disk and renames it over
// path. On failure the temporary is removed, an existing file at path is left untouched, and
// error receives the system's reason (UTF-8). An existing folder at path is an error.
bool WriteFileAtomically(const std::filesystem::path& path, const void* data, std::size_t size,
                         std::string* error);

// Writes the content of a file into the open temporary, so that a large file need not be held
// whole in memory first; returns false when a write failed (errno then says why).
using FileFiller = std::function<bool(std::FILE* file)>;
bool WriteFileAtomically(const std::filesystem::path& path, const FileFiller& fill,
                         std::string* error);

// The same guarantee for many files at once, at the price of fewer flushes: StageFile writes
// each file to a temporary beside its path, and CommitStagedFiles later makes a group of them
// durable (one flush per file system where the system offers it, else one per file as they are
// staged) and only then renames each over its path. No reader and no crash ever finds a partial
// file under the final name; an interruption can only leave temporaries behind.
struct StagedFile {
  std::filesystem::path path;
  std::filesystem::path temporary;
};

// On failure nothing is left behind and error receives the reason.
bool StageFile(const std::filesystem::path& path, const void* data, std::size_t size,
               StagedFile* staged, std::string* error);
bool StageFile(const std::filesystem::path& path, const FileFiller& fill, StagedFile* staged,
               std::string* error);

// One entry per file, in order: empty when the file now stands under its path, otherwise the
// reason (its temporary is then removed).
std::vector<std::string> CommitStagedFiles(std::span<const StagedFile> files);

}  // namespace codicebarre::platform
