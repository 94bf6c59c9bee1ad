#include "tests/support/command.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <utility>

namespace codicebarre::testing {

std::optional<CommandRun> RunCommand([[maybe_unused]] const std::string& command) {
#ifdef _WIN32
  return std::nullopt;
#else
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  CommandRun run;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
  const int status = pclose(pipe);
  run.succeeded = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
#endif
}

std::optional<std::string> CommandOutput(const std::string& command) {
  std::optional<CommandRun> run = RunCommand(command);
  if (!run || !run->succeeded) return std::nullopt;
  return std::move(run->output);
}

std::string ShellQuoted(const std::filesystem::path& path) {
  std::string out = "'";
  for (const char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace codicebarre::testing
