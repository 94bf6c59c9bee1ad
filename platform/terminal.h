#pragma once
// Standard streams: whether one is an interactive terminal (a progress display belongs there
// and never in a pipe or a file), and binary output.
#include <cstdio>

namespace codicebarre::platform {

bool IsTerminal(std::FILE* stream);

// Bytes go out as they are (Windows would turn LF into CRLF on a text stream): for a picture
// written to standard output.
void SetBinaryMode(std::FILE* stream);

}  // namespace codicebarre::platform
