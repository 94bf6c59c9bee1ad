#pragma once
// Text conversions at the edges of the tool: command-line and list bytes are UTF-8, codes are
// UTF-16 like everywhere in the engine (FromUtf8 and ToUtf8 in util/unicode.h), and paths are
// built from UTF-8 on every system.
#include <filesystem>
#include <string>
#include <string_view>

#include "util/unicode.h"

namespace codicebarre::cli {

// User text for a message on a terminal: control characters (C0, DEL, C1) and bytes that are
// not UTF-8 become "\xHH", so a code or a name cannot move the cursor or ring the bell.
std::string Escaped(std::string_view s);

std::filesystem::path PathFromUtf8(std::string_view s);
// For messages: with the system's own separators, so that a list's "sub/x.bmp" in a folder shows
// as "cartella\sub\x.bmp" on Windows rather than half and half.
std::string PathToUtf8(const std::filesystem::path& p);

}  // namespace codicebarre::cli
