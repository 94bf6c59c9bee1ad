#pragma once
// Programs we did not write, run through the shell for the tests: decoders, image converters
// and vector renderers. They are Linux programs: in the Windows build nothing runs.
#include <filesystem>
#include <optional>
#include <string>

namespace codicebarre::testing {

struct CommandRun {
  std::string output;      // everything the command printed on its standard output
  bool succeeded = false;  // it exited with status 0
};

// Runs the command; nothing when it could not be started (always nothing on Windows).
std::optional<CommandRun> RunCommand(const std::string& command);

// Standard output of a shell command, or nothing when it did not exit with status 0.
std::optional<std::string> CommandOutput(const std::string& command);

// The path as one shell word: in single quotes, any quote in it escaped.
std::string ShellQuoted(const std::filesystem::path& path);

}  // namespace codicebarre::testing
