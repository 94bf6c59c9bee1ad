#pragma once
// Whether a standard stream is an interactive terminal (a progress display belongs there and
// never in a pipe or a file).
#include <cstdio>

namespace codicebarre::platform {

bool IsTerminal(std::FILE* stream);

}  // namespace codicebarre::platform
