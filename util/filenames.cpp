#include "util/filenames.h"

#include <utility>

namespace codicebarre {

std::u16string AppFolder;

namespace {

bool IsBlank(char16_t c) {
  return c <= u' ';
}

bool EndsFolder(char16_t c, PathSyntax syntax) {
  return c == PathSeparator(syntax) || (syntax == PathSyntax::kWindows && c == u'/');
}

}  // namespace

char16_t PathSeparator(PathSyntax syntax) {
  return syntax == PathSyntax::kWindows ? u'\\' : u'/';
}

std::u16string JoinToFolder(std::u16string folder, std::u16string name, PathSyntax syntax) {
  if (folder.empty()) return name;
  const char16_t separator = PathSeparator(syntax);
  if (folder.back() != separator) folder.push_back(separator);
  return folder + name;
}

std::u16string JoinToAppFolder(std::u16string name) {
  return JoinToFolder(AppFolder, std::move(name), kNativePathSyntax);
}

std::u16string ForceExtension(std::u16string name, std::u16string extension, PathSyntax syntax) {
  // A dot in the folder ("/home/mario.rossi/...") says nothing about the file's extension.
  std::size_t file_name_start = 0;
  for (std::size_t i = name.size(); i > 0; --i) {
    if (EndsFolder(name[i - 1], syntax)) {
      file_name_start = i;
      break;
    }
  }
  if (name.find(u'.', file_name_start) != std::u16string::npos || !HasText(name)) return name;
  name.push_back(u'.');
  return name + extension;
}

std::u16string ForceExtension(std::u16string name, std::u16string extension) {
  return ForceExtension(std::move(name), std::move(extension), kNativePathSyntax);
}

std::u16string TrimBlanks(std::u16string text) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

bool HasText(std::u16string text) {
  return !text.empty() && !TrimBlanks(std::move(text)).empty();
}

}  // namespace codicebarre
