#include "platform/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace codicebarre::platform {
namespace {

std::string Reason(int err) {
  return std::generic_category().message(err);
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  std::filesystem::path tmp = path;
  tmp += ".tmp" + std::to_string(seed) + "-" + std::to_string(counter++);
  return tmp;
}

#ifdef _WIN32
std::FILE* OpenExclusive(const std::filesystem::path& p) {
  return _wfopen(p.c_str(), L"wbx");
}
bool FlushToDisk(std::FILE* f) {
  return _commit(_fileno(f)) == 0;
}
#else
std::FILE* OpenExclusive(const std::filesystem::path& p) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) ::close(fd);
  return f;
}
bool FlushToDisk(std::FILE* f) {
  return ::fsync(::fileno(f)) == 0;
}
#endif

// Writes the temporary; flushes it to the disk when flush is set. On failure the temporary is
// gone and the reason returned.
std::string WriteTemporary(const std::filesystem::path& tmp, const FileFiller& fill, bool flush) {
  errno = 0;
  std::FILE* f = OpenExclusive(tmp);
  if (!f) return Reason(errno ? errno : EIO);
  // Pictures are written row by row: a large buffer keeps that to a few system calls. It must
  // be our own: given no buffer, glibc keeps the file system's block size.
  constexpr std::size_t kBufferSize = std::size_t{1} << 16;
  const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  std::setvbuf(f, buffer.get(), _IOFBF, kBufferSize);
  int err = 0;
  errno = 0;
  if (!fill(f)) err = errno ? errno : EIO;
  if (!err && std::fflush(f) != 0) err = errno ? errno : EIO;
  if (!err && flush && !FlushToDisk(f)) err = errno ? errno : EIO;
  if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
  if (!err) return {};
  std::error_code ec;
  std::filesystem::remove(tmp, ec);
  return Reason(err);
}

std::string Rename(const std::filesystem::path& tmp, const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (!ec) return {};
  std::error_code ignored;
  std::filesystem::remove(tmp, ignored);
  return ec.message();
}

#ifdef __linux__
// One syncfs per file system flushes every staged temporary on it at once.
constexpr bool kFlushTogether = true;
std::string FlushFileSystemOf(const std::filesystem::path& file) {
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Reason(errno ? errno : EIO);
  const int rc = ::syncfs(fd);
  const int err = errno;
  ::close(fd);
  return rc == 0 ? std::string() : Reason(err ? err : EIO);
}
#else
constexpr bool kFlushTogether = false;
std::string FlushFileSystemOf(const std::filesystem::path&) {
  return {};
}
#endif

// The temporary that will replace path, written; an existing folder at path is refused first.
std::string WriteBeside(const std::filesystem::path& path, const FileFiller& fill, bool flush,
                        std::filesystem::path* tmp) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return Reason(EISDIR);
  *tmp = TemporaryBeside(path);
  return WriteTemporary(*tmp, fill, flush);
}

FileFiller Bytes(const void* data, std::size_t size) {
  return [data, size](std::FILE* f) { return size == 0 || std::fwrite(data, 1, size, f) == size; };
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, const void* data, std::size_t size,
                         std::string* error) {
  return WriteFileAtomically(path, Bytes(data, size), error);
}

bool StageFile(const std::filesystem::path& path, const void* data, std::size_t size,
               StagedFile* staged, std::string* error) {
  return StageFile(path, Bytes(data, size), staged, error);
}

bool WriteFileAtomically(const std::filesystem::path& path, const FileFiller& fill,
                         std::string* error) {
  std::filesystem::path tmp;
  std::string reason = WriteBeside(path, fill, true, &tmp);
  if (reason.empty()) reason = Rename(tmp, path);
  if (reason.empty()) return true;
  if (error) *error = reason;
  return false;
}

bool StageFile(const std::filesystem::path& path, const FileFiller& fill, StagedFile* staged,
               std::string* error) {
  std::filesystem::path tmp;
  const std::string reason = WriteBeside(path, fill, !kFlushTogether, &tmp);
  if (!reason.empty()) {
    if (error) *error = reason;
    return false;
  }
  staged->path = path;
  staged->temporary = tmp;
  return true;
}

std::vector<std::string> CommitStagedFiles(std::span<const StagedFile> files) {
  std::vector<std::string> results(files.size());
  // Folders are few (usually one), and a flush covers the whole file system of each.
  std::set<std::filesystem::path> flushed;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::filesystem::path dir = files[i].temporary.parent_path();
    auto [it, fresh] = flushed.insert(dir);
    if (fresh && kFlushTogether) {
      const std::string reason = FlushFileSystemOf(files[i].temporary);
      if (!reason.empty()) {
        // Not known to be on the disk: it must not replace anything.
        flushed.erase(it);
        std::error_code ec;
        std::filesystem::remove(files[i].temporary, ec);
        results[i] = reason;
        continue;
      }
    }
    results[i] = Rename(files[i].temporary, files[i].path);
  }
  return results;
}

}  // namespace codicebarre::platform
