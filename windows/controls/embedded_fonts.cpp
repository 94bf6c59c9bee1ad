#include "windows/controls/embedded_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <cstddef>

// The regular face comes with the graphics layer, which draws the preview's digits with it.
extern const unsigned char kLiberationSansRegular[];
extern const std::size_t kLiberationSansRegular_size;
extern const unsigned char kLiberationSansBold[];
extern const std::size_t kLiberationSansBold_size;
extern const unsigned char kLiberationSansItalic[];
extern const std::size_t kLiberationSansItalic_size;
extern const unsigned char kLiberationSansBoldItalic[];
extern const std::size_t kLiberationSansBoldItalic_size;

namespace codicebarre {
namespace {

QByteArray Bytes(const unsigned char* data, std::size_t size) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QString Register() {
  // Qt keeps a reference to the data, which lives as long as the program.
  QString family;
  for (const bool bold : {false, true}) {
    for (const bool italic : {false, true}) {
      const int id = QFontDatabase::addApplicationFontFromData(EmbeddedSansFace(bold, italic));
      const QStringList families = QFontDatabase::applicationFontFamilies(id);
      if (family.isEmpty() && !families.isEmpty()) family = families.front();
    }
  }
  // The faces are part of the program: a failure here is a build fault, not a machine's.
  if (family.isEmpty()) family = QStringLiteral("Liberation Sans");
  for (const char* name : {"Arial", "MS Sans Serif"})
    QFont::insertSubstitution(QString::fromLatin1(name), family);
  return family;
}

}  // namespace

QString EmbeddedSansFamily() {
  static const QString family = Register();
  return family;
}

QByteArray EmbeddedSansFace(bool bold, bool italic) {
  if (bold && italic) return Bytes(kLiberationSansBoldItalic, kLiberationSansBoldItalic_size);
  if (bold) return Bytes(kLiberationSansBold, kLiberationSansBold_size);
  if (italic) return Bytes(kLiberationSansItalic, kLiberationSansItalic_size);
  return Bytes(kLiberationSansRegular, kLiberationSansRegular_size);
}

}  // namespace codicebarre
