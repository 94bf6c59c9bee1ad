#pragma once
// Standard streams: whether one is an interactive terminal (a progress display belongs there
// and never in a pipe or a file), and binary output.
#include <cstdio>
#include <string_view>

namespace codicebarre::platform {

// A terminal that also understands "\r" and erase-to-end-of-line. On Windows the console is
// switched to processing such sequences; a console that cannot (before Windows 10) counts as
// none, and so does the NUL device, which the C runtime calls a terminal.
bool IsTerminal(std::FILE* stream);

// The stream has no open file behind it (the program was started with "<&-" or ">&-").
bool IsClosed(std::FILE* stream);

// Bytes go out as they are (Windows would turn LF into CRLF on a text stream): for a picture
// written to standard output.
void SetBinaryMode(std::FILE* stream);

// Writes UTF-8 text to stdout or stderr. A Windows console gets it as UTF-16 (WriteConsoleW), as
// it would show UTF-8 bytes in its own code page ("perÃ¨"); a pipe or a file gets the bytes.
// False when not all of it was taken (errno set for a stream).
bool WriteText(std::FILE* stream, std::string_view utf8);

}  // namespace codicebarre::platform
