#pragma once
// A folder of its own for each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace codicebarre::testing {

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
  return dir;
}

}  // namespace codicebarre::testing
