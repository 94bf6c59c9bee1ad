#include "util/filenames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace codicebarre {
namespace {

std::string Utf8(const std::u16string& s) {
  std::string out;  // test names only: the cases below are ASCII
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

struct JoinCase {
  std::u16string folder;
  std::u16string name;
  std::u16string expected;
};

TEST(JoinToFolder, WindowsRules) {
  const std::vector<JoinCase> cases = {
      {u"C:\\Tools\\", u"InfoKV.rtf", u"C:\\Tools\\InfoKV.rtf"},
      {u"C:\\Tools", u"InfoKV.rtf", u"C:\\Tools\\InfoKV.rtf"},
      {u"", u"InfoKV.rtf", u"InfoKV.rtf"},
      {u"C:\\Tools/", u"InfoKV.rtf", u"C:\\Tools/\\InfoKV.rtf"},  // only "\" ends the folder
      {u"C:\\Tools", u"", u"C:\\Tools\\"},
      {u"C:\\Tools\\", u"\\x.rtf", u"C:\\Tools\\\\x.rtf"},  // the name is not examined
      {u"C:\\Program Files\\Codice \u00e0", u"InfoKV.rtf",
       u"C:\\Program Files\\Codice \u00e0\\InfoKV.rtf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.folder) + " + " + Utf8(c.name));
    EXPECT_EQ(JoinToFolder(c.folder, c.name, PathSyntax::kWindows), c.expected);
  }
}

TEST(JoinToFolder, PosixRules) {
  const std::vector<JoinCase> cases = {
      {u"/opt/codicebarre/", u"InfoKV.rtf", u"/opt/codicebarre/InfoKV.rtf"},
      {u"/opt/codicebarre", u"InfoKV.rtf", u"/opt/codicebarre/InfoKV.rtf"},
      {u"", u"InfoKV.rtf", u"InfoKV.rtf"},
      {u"/", u"InfoKV.rtf", u"/InfoKV.rtf"},
      {u"/opt/cb\\", u"InfoKV.rtf", u"/opt/cb\\/InfoKV.rtf"},  // "\" is an ordinary character
      {u"/opt/cb", u"", u"/opt/cb/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.folder) + " + " + Utf8(c.name));
    EXPECT_EQ(JoinToFolder(c.folder, c.name, PathSyntax::kPosix), c.expected);
  }
}

TEST(JoinToAppFolder, UsesAppFolderWithTheNativeSeparator) {
  const std::u16string saved = AppFolder;
  AppFolder.clear();
  EXPECT_EQ(JoinToAppFolder(u"InfoKV.rtf"), u"InfoKV.rtf");
  AppFolder = u"cartella";
  EXPECT_EQ(JoinToAppFolder(u"InfoKV.rtf"),
            std::u16string(u"cartella") + PathSeparator() + u"InfoKV.rtf");
  AppFolder = std::u16string(u"cartella") + PathSeparator();
  EXPECT_EQ(JoinToAppFolder(u"InfoKV.rtf"),
            std::u16string(u"cartella") + PathSeparator() + u"InfoKV.rtf");
#ifdef _WIN32
  EXPECT_EQ(PathSeparator(), u'\\');
#else
  EXPECT_EQ(PathSeparator(), u'/');
#endif
  AppFolder = saved;
}

struct ExtensionCase {
  std::u16string name;
  std::u16string extension;
  std::u16string expected;
};

TEST(ForceExtension, WindowsRules) {
  const std::vector<ExtensionCase> cases = {
      {u"C:\\Images\\label", u"bmp", u"C:\\Images\\label.bmp"},
      {u"C:\\Images\\label.png", u"bmp", u"C:\\Images\\label.png"},
      {u"label.", u"bmp", u"label."},
      {u"label", u"", u"label."},
      {u"label", u"BMP", u"label.BMP"},  // appended as passed
      {u" label ", u"bmp", u" label .bmp"},
      {u"", u"bmp", u""},
      {u"   ", u"bmp", u"   "},
      {u"\t\r\n", u"bmp", u"\t\r\n"},
      {u"\u00a0", u"bmp", u"\u00a0.bmp"},  // a no-break space is text
      // A dot in the folder part does not stand for an extension.
      {u"C:\\My.Images\\label", u"bmp", u"C:\\My.Images\\label.bmp"},
      {u"C:/My.Images/label", u"bmp", u"C:/My.Images/label.bmp"},
      {u"C:\\My.Images\\label.png", u"bmp", u"C:\\My.Images\\label.png"},
      {u"\\\\server\\share.x\\codice", u"bmp", u"\\\\server\\share.x\\codice.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.name) + " / " + Utf8(c.extension));
    EXPECT_EQ(ForceExtension(c.name, c.extension, PathSyntax::kWindows), c.expected);
  }
}

TEST(ForceExtension, PosixRules) {
  const std::vector<ExtensionCase> cases = {
      {u"/home/mario/Immagini/codice", u"bmp", u"/home/mario/Immagini/codice.bmp"},
      {u"/home/mario.rossi/Immagini/codice", u"bmp", u"/home/mario.rossi/Immagini/codice.bmp"},
      {u"/home/mario.rossi/Immagini/codice.png", u"bmp", u"/home/mario.rossi/Immagini/codice.png"},
      {u"/home/mario/.config/label.", u"bmp", u"/home/mario/.config/label."},
      {u"codice", u"bmp", u"codice.bmp"},
      {u" codice ", u"bmp", u" codice .bmp"},
      {u"", u"bmp", u""},
      {u" \t", u"bmp", u" \t"},
      // "\" is an ordinary character here: the dot stays in the file-name part.
      {u"/tmp/a.b\\c", u"bmp", u"/tmp/a.b\\c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.name) + " / " + Utf8(c.extension));
    EXPECT_EQ(ForceExtension(c.name, c.extension, PathSyntax::kPosix), c.expected);
  }
}

TEST(ForceExtension, NativeFormFollowsThePlatform) {
  const std::u16string name =
      std::u16string(u"dir.x") + PathSeparator() + u"codice";  // dot only in the folder
  EXPECT_EQ(ForceExtension(name, u"bmp"), name + u".bmp");
}

TEST(TrimBlanks, RemovesOnlyLeadingAndTrailingBlanks) {
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"  a b  ", u"a b"},
      {u"\tx\r\n", u"x"},
      {u"   ", u""},
      {u"", u""},
      {std::u16string(u"\0x\x1f", 3), u"x"},  // every code up to U+0020 is a blank
      {u"\u00a0x ", u"\u00a0x"},
      {u"x\u00a0", u"x\u00a0"},
      {u"!", u"!"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(Utf8(text));
    EXPECT_EQ(TrimBlanks(text), expected);
  }
}

TEST(HasText, TrueOnlyForANonBlankCharacter) {
  EXPECT_FALSE(HasText(u""));
  EXPECT_FALSE(HasText(u" \t \t"));
  EXPECT_FALSE(HasText(std::u16string(u"\0", 1)));
  EXPECT_TRUE(HasText(u" x "));
  EXPECT_TRUE(HasText(u"\u00a0"));
}

}  // namespace
}  // namespace codicebarre
