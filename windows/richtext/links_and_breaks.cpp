#include "windows/richtext/links_and_breaks.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

namespace codicebarre::richtext {

QString HyperlinkTarget(const QString& instruction) {
  QStringList tokens;
  const QString text = instruction.trimmed();
  for (qsizetype i = 0; i < text.size();) {
    if (text[i].isSpace()) {
      ++i;
    } else if (text[i] == u'"') {
      const qsizetype end = text.indexOf(u'"', i + 1);
      tokens << text.mid(i + 1, end < 0 ? -1 : end - i - 1);
      i = end < 0 ? text.size() : end + 1;
    } else {
      qsizetype end = i;
      while (end < text.size() && !text[end].isSpace()) ++end;
      tokens << text.mid(i, end - i);
      i = end;
    }
  }
  if (tokens.isEmpty() || tokens[0].compare(u"HYPERLINK", Qt::CaseInsensitive) != 0) return {};
  QString target, fragment;
  for (qsizetype i = 1; i < tokens.size(); ++i) {
    const QString& token = tokens[i];
    if (token.compare(u"\\l", Qt::CaseInsensitive) == 0 && i + 1 < tokens.size()) {
      fragment = tokens[++i];
    } else if (token.startsWith(u'\\')) {
      // \o "tooltip", \t "frame", \m "coords" carry an argument; \n and \h do not.
      if ((token == u"\\o" || token == u"\\t" || token == u"\\m") && i + 1 < tokens.size()) ++i;
    } else if (target.isEmpty()) {
      target = token;
    }
  }
  if (!fragment.isEmpty()) target += u'#' + fragment;
  return target;
}

void MarkWebAddresses(QTextDocument& document) {
  static const QRegularExpression kAddress(
      QStringLiteral(R"((?:https?://|ftp://|mailto:|www\.)[^\s<>"]*[^\s<>".,;:!?)\]'»])"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    auto matches = kAddress.globalMatch(text);
    while (matches.hasNext()) {
      const QRegularExpressionMatch match = matches.next();
      const int start = block.position() + static_cast<int>(match.capturedStart());
      cursor.setPosition(start + 1);  // the format of the address's first character
      if (cursor.charFormat().isAnchor()) continue;
      QString href = match.captured();
      if (href.startsWith(u"www.", Qt::CaseInsensitive)) href.prepend(u"http://");
      QTextCharFormat link;
      link.setAnchor(true);
      link.setAnchorHref(href);
      link.setFontUnderline(true);
      link.setForeground(kLinkColour);
      cursor.setPosition(start);
      cursor.setPosition(start + static_cast<int>(match.capturedLength()), QTextCursor::KeepAnchor);
      cursor.mergeCharFormat(link);
    }
  }
  cursor.endEditBlock();
}

QString WithBreakOpportunities(const QString& text, int& unbroken) {
  QString out;
  out.reserve(text.size() + text.size() / kMaxUnbrokenRun);
  for (const QChar c : text) {
    if (c.isSpace() || c == QChar(0x200B)) {
      unbroken = 0;
    } else if (++unbroken > kMaxUnbrokenRun && !c.isLowSurrogate()) {
      out += QChar(0x200B);
      unbroken = 1;
    }
    out += c;
  }
  return out;
}

}  // namespace codicebarre::richtext
