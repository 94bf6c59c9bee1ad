#include "platform/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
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

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, const void* data, std::size_t size,
                         std::string* error) {
  auto fail = [&](int err) {
    if (error) *error = Reason(err);
    return false;
  };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return fail(EISDIR);

  const std::filesystem::path tmp = TemporaryBeside(path);
  errno = 0;
  std::FILE* f = OpenExclusive(tmp);
  if (!f) return fail(errno ? errno : EIO);

  int err = 0;
  if (size > 0 && std::fwrite(data, 1, size, f) != size) err = errno ? errno : EIO;
  if (!err && std::fflush(f) != 0) err = errno ? errno : EIO;
  if (!err && !FlushToDisk(f)) err = errno ? errno : EIO;
  if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
  std::string reason;
  if (err) {
    reason = Reason(err);
  } else {
    std::filesystem::rename(tmp, path, ec);
    if (ec) reason = ec.message();
  }
  if (!reason.empty()) {
    std::filesystem::remove(tmp, ec);
    if (error) *error = reason;
    return false;
  }
  return true;
}

}  // namespace codicebarre::platform
