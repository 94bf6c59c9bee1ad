#pragma once
// Single- and double-byte Windows code pages as rich-text documents name them.
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <map>
#include <memory>

namespace codicebarre::richtext {

inline constexpr int kCodePageWindows1252 = 1252;
// Not a real code page: the Symbol/Wingdings fonts (\fcharset2), whose bytes are glyph numbers.
inline constexpr int kCodePageSymbol = 42;

// The code page a font charset (\fcharsetN) implies, or 0 when it implies none.
int CodePageOfCharset(int charset);

// Decodes bytes of one code page. Windows-1252 and the symbol fonts are built in; other code
// pages use Qt's converters where this Qt has them and fall back to Windows-1252 otherwise.
class CodePageDecoder {
 public:
  QString Decode(QByteArrayView bytes, int code_page);

 private:
  std::map<int, std::unique_ptr<QStringDecoder>> decoders_;
};

QString DecodeWindows1252(QByteArrayView bytes);

}  // namespace codicebarre::richtext
