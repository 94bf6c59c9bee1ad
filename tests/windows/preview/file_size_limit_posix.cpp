/*
 * Lowers the process's soft file-size limit for the object's lifetime, leaving the hard limit
 * alone so the old value can return; on Windows it stays inactive.
 */
#include "file_size_limit_posix.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>

namespace codicebarre::testing {

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  oldSoft_ = limit.rlim_cur;
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = bytes;
  // Fails if bytes exceeds the hard limit; the destructor then does nothing, so the handler goes
  // back here.
  active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  if (!active_) std::signal(SIGXFSZ, oldHandler_);
}

FileSizeLimit::~FileSizeLimit() {
  if (!active_) return;
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
    limit.rlim_cur = static_cast<rlim_t>(oldSoft_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  std::signal(SIGXFSZ, oldHandler_);
}

}  // namespace codicebarre::testing

#else

namespace codicebarre::testing {
FileSizeLimit::FileSizeLimit(std::size_t) {}
FileSizeLimit::~FileSizeLimit() = default;
}  // namespace codicebarre::testing

#endif
