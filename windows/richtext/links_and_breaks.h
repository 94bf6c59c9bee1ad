#pragma once
// What the reader adds to a document's text beyond its formatting: the targets of hyperlink
// fields, links over web addresses written as plain text, and break opportunities in overlong
// words so that Qt's layout stays linear.
#include <QColor>
#include <QString>
#include <QTextDocument>

namespace codicebarre::richtext {

// Links the document gives no colour of its own are drawn in this one.
inline const QColor kLinkColour{0, 0, 238};

// The target of a field instruction such as HYPERLINK "https://..." \o "tip", or empty when the
// field is no hyperlink.
QString HyperlinkTarget(const QString& instruction);

// Marks every web address (http://, https://, ftp://, mailto:, www.) that is not a link yet.
void MarkWebAddresses(QTextDocument& document);

// Qt lays out a word with no break opportunity in time quadratic in its length (a 1 MB word
// takes minutes), so an invisible zero-width space goes into every run this long before the text
// reaches the document.
inline constexpr int kMaxUnbrokenRun = 256;

// text with a zero-width space in every run of kMaxUnbrokenRun characters without a break.
// unbroken carries the length of the current run from call to call, for text that arrives in
// pieces.
QString WithBreakOpportunities(const QString& text, int& unbroken);

}  // namespace codicebarre::richtext
