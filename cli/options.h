#pragma once
// The command line of codicebarre-cli.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/naming.h"

namespace codicebarre::cli {

struct Options {
  std::int32_t height = 240;
  std::int32_t module = 6;
  std::optional<std::string> output;  // --output FILE: the one code's file
  std::optional<std::string> outDir;  // --out-dir DIR: folder for many
  std::optional<ImageFormat> format;  // --format; otherwise from each file's name
  std::optional<std::string> batch;   // --batch LIST ("-": standard input)
  unsigned jobs = 0;                  // 0: one per core
  bool pattern = false;
  bool verify = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> codes;  // UTF-8, as given
};

extern const char* const kUsage;

// Empty on success, otherwise the reason (Italian, one line) for exit status 2. "--" ends the
// options, so a code may begin with "-" or be empty; "--name=value" is accepted too.
std::string ParseOptions(int argc, const char* const* argv, Options* options);

}  // namespace codicebarre::cli
