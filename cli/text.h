#pragma once
// Text conversions at the edges of the tool: command-line and list bytes are UTF-8, codes are
// UTF-16 like everywhere in the engine, and paths are built from UTF-8 on every system.
#include <filesystem>
#include <string>
#include <string_view>

namespace codicebarre::cli {

// Each code point becomes one or two UTF-16 units; malformed bytes become U+FFFD.
std::u16string FromUtf8(std::string_view s);
// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view s);

std::filesystem::path PathFromUtf8(std::string_view s);
std::string PathToUtf8(const std::filesystem::path& p);

}  // namespace codicebarre::cli
