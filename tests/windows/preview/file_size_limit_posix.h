#pragma once
// POSIX only: caps the size of files this process may write, so a write fails midway with
// EFBIG as on a full disk. SIGXFSZ is ignored meanwhile; both are restored on destruction.
#include <cstddef>

namespace codicebarre::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool Active() const { return active_; }

 private:
  bool active_ = false;
  unsigned long long oldSoft_ = 0;
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace codicebarre::testing
