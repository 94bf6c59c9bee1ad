#pragma once
// Unicode for names and column titles (through utf8proc): the same text typed two ways ("è" as
// one character, or "e" and a combining grave accent; "CITTÀ" and "Città") compares equal, and
// the characters that change how a name is shown without being seen are found.
#include <string>
#include <string_view>

namespace codicebarre::lists {

// The text in Unicode normalisation form C with case folded: for comparing, never for showing.
// Text that is not UTF-8 comes back as it is.
std::string FoldForComparison(std::string_view utf8);

// Whether the text holds a format character (general category Cf: the bidirectional controls
// such as U+202E, which show "exe.jpg" as "gpj.exe", zero-width joiners, soft hyphens, ...).
bool HasFormatCharacter(std::string_view utf8);

}  // namespace codicebarre::lists
