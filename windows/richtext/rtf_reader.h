#pragma once
// A reader of rich text (RTF) into a QTextDocument, for documents such as the program's own
// information text: character and paragraph formatting, code pages and Unicode escapes, and
// hyperlink fields. It loads nothing a document points to, and it is iterative with every count
// capped, so malformed or hostile input yields what can be read in bounded time and memory.
#include <QByteArrayView>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace codicebarre::richtext {

// The most a document may hold; larger input is cut here by the reader, and the information
// window refuses such files before reading them. The information document is a few kilobytes;
// laying out a megabyte of short paragraphs already takes seconds.
inline constexpr qsizetype kMaxDocumentBytes = 1024 * 1024;
// Groups nested deeper than this share the state of the deepest one.
inline constexpr int kMaxGroupDepth = 512;

// True when data begins with the rich-text header "{\rtf".
bool IsRichText(QByteArrayView data);

// Replaces the whole content of document with the rich text read from rtf.
void ReadRtf(QByteArrayView rtf, QTextDocument& document);

// Rich text when data begins with the header, plain text (UTF-8 when valid, Windows-1252
// otherwise) when not; then web addresses in the text become links.
void LoadDocument(QByteArrayView data, QTextDocument& document);

// A document that never fetches a resource (image, style sheet) from a file, the network or its
// parent widget: what it shows comes from the text it was given.
class SealedTextDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

  QVariant loadResource(int type, const QUrl& name) override;
};

}  // namespace codicebarre::richtext
