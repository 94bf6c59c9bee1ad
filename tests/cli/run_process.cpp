// POSIX-only: std::system with shell redirections and the wait status macros.
#include "tests/cli/run_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace codicebarre::testing {
namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ProcessResult Run(std::string command, const std::filesystem::path& stdinFile) {
  static int counter = 0;
  const auto base = std::filesystem::temp_directory_path() /
                    ("cb-cli-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  const auto out = base.string() + ".out";
  const auto err = base.string() + ".err";
  command += " <" + Quote(stdinFile.empty() ? "/dev/null" : stdinFile.string());
  command += " >" + Quote(out) + " 2>" + Quote(err);
  const int raw = std::system(command.c_str());
  ProcessResult result;
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  result.out = Slurp(out);
  result.err = Slurp(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

}  // namespace

std::string ShellQuote(const std::string& s) {
  return Quote(s);
}

ProcessResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& stdinFile) {
  std::string command = Quote(CODICEBARRE_CLI);
  for (const std::string& a : args) command += " " + Quote(a);
  return Run(command, stdinFile);
}

ProcessResult RunShell(const std::string& script) {
  return Run("CLI=" + Quote(CODICEBARRE_CLI) + " bash -c " + Quote(script), {});
}

}  // namespace codicebarre::testing
