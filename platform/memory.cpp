#include "platform/memory.h"

#include <algorithm>
#include <cstdlib>  // defines __GLIBC__ where that is the C library
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace codicebarre::platform {

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // 32 MiB is the largest mmap threshold glibc accepts on 64-bit systems; a fixed value also
  // stops its own threshold from sliding back down.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

namespace {

constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

#ifdef __linux__
// "<key>: <n> kB" from a file such as /proc/meminfo; kUnknown when absent.
std::uint64_t KilobytesOf(const char* file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0 || line.size() <= key.size() ||
        line[key.size()] != ':')
      continue;
    std::istringstream fields(line.substr(key.size() + 1));
    std::uint64_t kb = 0;
    if (fields >> kb) return kb * 1024;
  }
  return kUnknown;
}

// A number alone in a file ("max" or nothing readable: kUnknown).
std::uint64_t NumberIn(const std::string& file) {
  std::ifstream in(file);
  std::uint64_t n = 0;
  if (in >> n) return n;
  return kUnknown;
}

// What the control group's limit leaves (memory.max of cgroup v2, memory.limit_in_bytes of the
// v1 memory controller), walking up from this process's group, since a parent's limit binds as
// well.
std::uint64_t CgroupLeft() {
  std::ifstream self("/proc/self/cgroup");
  std::string line, path, root, maxName, currentName;
  while (std::getline(self, line)) {
    if (line.rfind("0::", 0) == 0 && root.empty()) {
      path = line.substr(3);
      root = "/sys/fs/cgroup";
      maxName = "/memory.max";
      currentName = "/memory.current";
    } else if (const std::size_t at = line.find(":memory:"); at != std::string::npos) {
      path = line.substr(at + 8);
      root = "/sys/fs/cgroup/memory";
      maxName = "/memory.limit_in_bytes";
      currentName = "/memory.usage_in_bytes";
    }
  }
  if (path.empty()) return kUnknown;
  std::uint64_t left = kUnknown;
  for (;;) {
    const std::string dir = root + (path == "/" ? std::string() : path);
    const std::uint64_t max = NumberIn(dir + maxName);
    if (max != kUnknown) {
      const std::uint64_t current = NumberIn(dir + currentName);
      left = std::min(left, current == kUnknown || current > max ? max : max - current);
    }
    if (path == "/" || path.empty()) break;
    const std::size_t slash = path.rfind('/');
    path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  }
  return left;
}
#endif

}  // namespace

std::uint64_t MemoryLeft() {
  std::uint64_t left = kUnknown;
#ifdef _WIN32
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status))
    left = std::min<std::uint64_t>(status.ullAvailPhys, status.ullAvailVirtual);
#else
#ifdef __linux__
  left = std::min(left, KilobytesOf("/proc/meminfo", "MemAvailable"));
  left = std::min(left, CgroupLeft());
#endif
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    std::uint64_t used = 0;
#ifdef __linux__
    used = KilobytesOf("/proc/self/status", "VmSize");
    if (used == kUnknown) used = 0;
#endif
    const auto cap = static_cast<std::uint64_t>(limit.rlim_cur);
    left = std::min(left, used < cap ? cap - used : 0);
  }
#endif
  return left == kUnknown ? 0 : std::max<std::uint64_t>(left, 1);
}

}  // namespace codicebarre::platform
