#pragma once
// File-name and text helpers on UTF-16 strings. Every function takes its arguments by value and
// returns a new value; only AppFolder is state.
#include <string>

namespace codicebarre {

// The folder that JoinToAppFolder puts in front of a name, with its trailing separator. Empty
// until the information window sets it to the folder of the running executable.
extern std::u16string AppFolder;

// Which operating system's path rules to follow. The one-argument helpers use the native one;
// the explicit form lets either be exercised on any platform.
enum class PathSyntax { kWindows, kPosix };

#ifdef _WIN32
inline constexpr PathSyntax kNativePathSyntax = PathSyntax::kWindows;
#else
inline constexpr PathSyntax kNativePathSyntax = PathSyntax::kPosix;
#endif

// The separator that joins a folder and a name: "\" on Windows, "/" elsewhere.
char16_t PathSeparator(PathSyntax syntax = kNativePathSyntax);

// Name placed in folder with exactly one separator between them; an empty folder gives the bare
// name. Only the syntax's own separator counts as a folder's end, and the name is not examined.
std::u16string JoinToFolder(std::u16string folder, std::u16string name, PathSyntax syntax);
// JoinToFolder(AppFolder, name) with the native syntax.
std::u16string JoinToAppFolder(std::u16string name);

// Name with "." and extension appended when its file-name part (after the last separator) holds
// no dot and the name is not blank. The name keeps its blanks; the extension is appended as it
// is. Under Windows rules both "\" and "/" end a folder, since Windows accepts both.
std::u16string ForceExtension(std::u16string name, std::u16string extension, PathSyntax syntax);
std::u16string ForceExtension(std::u16string name, std::u16string extension);

// Text without leading and trailing blanks: characters U+0000 to U+0020. U+00A0 is no blank.
std::u16string TrimBlanks(std::u16string text);
// True when text holds at least one character that is not a blank.
bool HasText(std::u16string text);

}  // namespace codicebarre
