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

// What the command line says of one code, in one style: the place ("riga 3", empty for a code
// given alone), the code as typed, then the reason, which reads on mid-sentence:
// "riga 3: «12A»: non è un codice EAN-13: contiene «A»".
std::string AboutCode(const std::string& place, std::string_view code, std::string_view reason);
// "riga 3: «12A»", or "«12A»" without a place.
std::string CodePlace(const std::string& place, std::string_view code);
// A reason said after a colon: its first letter in lower case when it begins a word ("Non è…",
// "Immagine…"), never in a name or a symbol ("EAN-13", "X = …").
std::string MidSentence(std::string_view reason);

std::filesystem::path PathFromUtf8(std::string_view s);
// For messages: with the system's own separators, so that a list's "sub/x.bmp" in a folder shows
// as "cartella\sub\x.bmp" on Windows rather than half and half.
std::string PathToUtf8(const std::filesystem::path& p);

}  // namespace codicebarre::cli
