#pragma once
// The command line as UTF-8 on every system. Windows hands main() its arguments in the ANSI
// code page, where a name like "perè.bmp" is lost or mangled; there they are read again from
// the system's UTF-16 command line.
#include <string>
#include <vector>

namespace codicebarre::platform {

std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace codicebarre::platform
