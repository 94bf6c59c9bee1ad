#pragma once
// A folder of its own for each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace codicebarre::testing {

namespace detail {
// The folders made in this process. They go when the process ends if every test in it passed;
// a failed run keeps them for whoever looks into the failure. Without this every run of the
// suite left thousands of folders in the temporary directory.
class MadeFolders {
 public:
  void Add(const std::filesystem::path& dir) {
    const std::lock_guard<std::mutex> lock(mutex_);
    folders_.push_back(dir);
  }
  ~MadeFolders() {
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    if (unit->failed_test_count() > 0 || unit->ad_hoc_test_result().Failed()) return;
    for (const std::filesystem::path& dir : folders_) {
      std::error_code ignored;  // a file still held (Wine) only leaves its folder behind
      std::filesystem::remove_all(dir, ignored);
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::filesystem::path> folders_;
};

inline MadeFolders& Made() {
  static MadeFolders made;
  return made;
}
}  // namespace detail

// <temp>/cb-<kind>-<process id>-<test name>, emptied and created. The process id keeps two runs
// at once (two builds of the tree on one machine) out of each other's files.
inline std::filesystem::path FreshTestFolder(const std::string& kind) {
#ifdef _WIN32
  const long pid = _getpid();
#else
  const long pid = static_cast<long>(::getpid());
#endif
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("cb-" + kind + "-" + std::to_string(pid) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  detail::Made().Add(dir);
  return dir;
}

}  // namespace codicebarre::testing
