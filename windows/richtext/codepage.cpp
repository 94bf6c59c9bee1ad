#include "windows/richtext/codepage.h"

#include <array>

namespace codicebarre::richtext {

namespace {

// 0x80-0x9F of Windows-1252; the five unassigned bytes keep their own value, as Windows does.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t Windows1252(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t{byte};
}

// The bullets word processors take from Symbol and Wingdings; other bytes pass as Latin-1.
char16_t SymbolFont(unsigned char byte) {
  switch (byte) {
    case 0xB7:
      return 0x2022;  // Symbol bullet
    case 0xA7:
      return 0x25AA;  // Wingdings small square
    case 0xD8:
      return 0x27A2;  // Wingdings arrowhead
    case 0xFC:
      return 0x2713;  // Wingdings check mark
    default:
      return byte;
  }
}

const char* QtNameOf(int code_page) {
  switch (code_page) {
    case 437:
      return "IBM437";
    case 850:
      return "IBM850";
    case 874:
      return "windows-874";
    case 932:
      return "Shift_JIS";
    case 936:
      return "GBK";
    case 949:
      return "EUC-KR";
    case 950:
      return "Big5";
    case 1250:
      return "windows-1250";
    case 1251:
      return "windows-1251";
    case 1253:
      return "windows-1253";
    case 1254:
      return "windows-1254";
    case 1255:
      return "windows-1255";
    case 1256:
      return "windows-1256";
    case 1257:
      return "windows-1257";
    case 1258:
      return "windows-1258";
    case 10000:
      return "macintosh";
    case 65001:
      return "UTF-8";
    default:
      return nullptr;
  }
}

}  // namespace

int CodePageOfCharset(int charset) {
  switch (charset) {
    case 0:
      return 1252;
    case 2:
      return kCodePageSymbol;
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 255:
      return 850;  // OEM
    default:
      return 0;  // 1 (default) and unknown: the document's own code page
  }
}

QString DecodeWindows1252(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i)
    text[i] = QChar(Windows1252(static_cast<unsigned char>(bytes[i])));
  return text;
}

QString CodePageDecoder::Decode(QByteArrayView bytes, int code_page) {
  if (code_page == kCodePageSymbol) {
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
      text[i] = QChar(SymbolFont(static_cast<unsigned char>(bytes[i])));
    return text;
  }
  if (code_page != kCodePageWindows1252) {
    auto found = decoders_.find(code_page);
    if (found == decoders_.end()) {
      std::unique_ptr<QStringDecoder> decoder;
      if (const char* name = QtNameOf(code_page)) {
        decoder = std::make_unique<QStringDecoder>(name, QStringConverter::Flag::Stateless);
        if (!decoder->isValid()) decoder.reset();
      }
      found = decoders_.emplace(code_page, std::move(decoder)).first;
    }
    if (found->second) return found->second->decode(bytes);
  }
  return DecodeWindows1252(bytes);
}

}  // namespace codicebarre::richtext
