#pragma once
// Runs codicebarre-cli as a separate process (tests only).
#include <filesystem>
#include <string>
#include <vector>

namespace codicebarre::testing {

struct ProcessResult {
  int status = -1;  // exit status; -1 when the process did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// stdinFile empty: standard input is the null device. Arguments are UTF-8.
ProcessResult RunCli(const std::vector<std::string>& args,
                     const std::filesystem::path& stdinFile = {});

// Runs a bash script with $CLI set to the tool, for pipes, signals and limits; standard input
// is /dev/null unless the script redirects it. The Windows build has no shell: tests that need
// one skip there (kHaveShell).
ProcessResult RunShell(const std::string& script);
#ifdef _WIN32
constexpr bool kHaveShell = false;
#else
constexpr bool kHaveShell = true;
#endif

// Shell quoting for a script.
std::string ShellQuote(const std::string& s);

}  // namespace codicebarre::testing
