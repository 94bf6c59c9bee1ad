#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextOption>

#include "fuzz/entries.h"
#include "windows/richtext/rtf_reader.h"

namespace codicebarre::fuzz {

std::string RichTextEntry(Input data) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data.data()),
                             static_cast<qsizetype>(data.size()));
  richtext::SealedTextDocument document;
  richtext::LoadDocument(bytes, document);
  // Every character the reader produces comes from at least one input byte, apart from the
  // closing paragraph mark and a few a field or table may add.
  if (document.characterCount() > 2 * bytes.size() + 16)
    return "more characters than the input could hold";
  // Laid out as the information window shows it: its width, long words broken anywhere.
  QTextOption option = document.defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document.setDefaultTextOption(option);
  document.setTextWidth(668);
  if (!(document.size().height() >= 0)) return "layout without a height";
  document.toPlainText();
  // A second load replaces the first whole.
  richtext::LoadDocument(bytes, document);
  return {};
}

}  // namespace codicebarre::fuzz
