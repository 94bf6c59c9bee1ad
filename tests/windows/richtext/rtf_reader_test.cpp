#include "windows/richtext/rtf_reader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

#include <memory>
#include <string>

namespace codicebarre::richtext {
namespace {

std::unique_ptr<QTextDocument> Read(QByteArrayView rtf) {
  auto document = std::make_unique<SealedTextDocument>();
  ReadRtf(rtf, *document);
  return document;
}

// Paragraph texts, with line separators and other control characters kept as they are.
QStringList Blocks(const QTextDocument& document) {
  QStringList blocks;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) blocks << b.text();
  return blocks;
}

QString Text(const QTextDocument& document) {
  return Blocks(document).join(u'\n');
}

// The character format of the first character of the first occurrence of word.
QTextCharFormat FormatOf(const QTextDocument& document, const QString& word) {
  QTextCursor found = document.find(word);
  EXPECT_FALSE(found.isNull()) << word.toStdString();
  QTextCursor at(found);
  at.setPosition(found.selectionStart() + 1);
  return at.charFormat();
}

QTextBlockFormat BlockOf(const QTextDocument& document, const QString& word) {
  return document.find(word).block().blockFormat();
}

TEST(RtfReader, ParagraphsLinesTabsAndNamedCharacters) {
  auto document = Read(
      "{\\rtf1\\ansi Uno\\par Due\\line tre\\tab x\\emdash\\endash\\bullet "
      "\\lquote a\\rquote\\ldblquote b\\rdblquote\\~c\\-d\\_e \\{f\\}g\\\\h\r\n"
      "i\\\nnuovo}");
  EXPECT_EQ(Blocks(*document),
            (QStringList{u"Uno"_qs,
                         u"Due\u2028tre\tx\u2014\u2013\u2022\u2018a\u2019\u201Cb\u201D\u00A0c"
                         u"\u00ADd\u2011e {f}g\\hi"_qs,
                         u"nuovo"_qs}));
}

TEST(RtfReader, CharacterFormattingRuns) {
  auto document = Read(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\froman Times New Roman;}}"
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      "\\fs20 normale {\\b grassetto} {\\i corsivo} {\\ul sotto\\ulnone nonsotto} "
      "{\\strike barrato} {\\cf1 rosso} {\\highlight2 evidenziato} {\\cb1 sfondo} "
      "{\\f1\\fs32 grande} \\b\\i\\ul\\cf1 tutto\\plain semplice \\b acceso\\b0 spento}");
  const QTextDocument& d = *document;
  EXPECT_EQ(FormatOf(d, "normale").fontFamilies().toStringList(), QStringList{"Arial"});
  EXPECT_DOUBLE_EQ(FormatOf(d, "normale").fontPointSize(), 10.0);
  EXPECT_NE(FormatOf(d, "normale").fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatOf(d, "grassetto").fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatOf(d, "corsivo").fontItalic());
  EXPECT_FALSE(FormatOf(d, "corsivo").fontUnderline());
  EXPECT_TRUE(FormatOf(d, "sotto").fontUnderline());
  EXPECT_FALSE(FormatOf(d, "nonsotto").fontUnderline());
  EXPECT_TRUE(FormatOf(d, "barrato").fontStrikeOut());
  EXPECT_EQ(FormatOf(d, "rosso").foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(FormatOf(d, "evidenziato").background().color(), QColor(0, 0, 255));
  EXPECT_EQ(FormatOf(d, "sfondo").background().color(), QColor(255, 0, 0));
  EXPECT_EQ(FormatOf(d, "grande").fontFamilies().toStringList(), QStringList{"Times New Roman"});
  EXPECT_DOUBLE_EQ(FormatOf(d, "grande").fontPointSize(), 16.0);
  // A group's formatting ends with the group.
  EXPECT_NE(FormatOf(d, "tutto").fontWeight(), QFont::Normal);
  EXPECT_TRUE(FormatOf(d, "tutto").fontUnderline());
  const QTextCharFormat plain = FormatOf(d, "semplice");
  EXPECT_NE(plain.fontWeight(), QFont::Bold);
  EXPECT_FALSE(plain.fontItalic());
  EXPECT_FALSE(plain.fontUnderline());
  EXPECT_FALSE(plain.hasProperty(QTextFormat::ForegroundBrush));
  EXPECT_FALSE(plain.hasProperty(QTextFormat::FontPointSize));  // \plain: back to 12 pt default
  EXPECT_EQ(FormatOf(d, "acceso").fontWeight(), QFont::Bold);
  EXPECT_NE(FormatOf(d, "spento").fontWeight(), QFont::Bold);
  EXPECT_EQ(Text(d),
            "normale grassetto corsivo sottononsotto barrato rosso evidenziato sfondo "
            "grande tuttosemplice accesospento");
}

TEST(RtfReader, ParagraphFormatting) {
  auto document = Read(
      "{\\rtf1 \\pard\\qc centrato\\par\\pard\\qr\\li720\\ri360\\fi-360\\sb240\\sa120 destra\\par"
      "\\pard\\qj giustificato\\par\\pard normale\\par\\ql {\\pard\\qc dentro\\par} fuori}");
  const QTextDocument& d = *document;
  EXPECT_EQ(BlockOf(d, "centrato").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  const QTextBlockFormat right = BlockOf(d, "destra");
  EXPECT_EQ(right.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_DOUBLE_EQ(right.leftMargin(), 48.0);  // twips at 96 dpi
  EXPECT_DOUBLE_EQ(right.rightMargin(), 24.0);
  EXPECT_DOUBLE_EQ(right.textIndent(), -24.0);
  EXPECT_DOUBLE_EQ(right.topMargin(), 16.0);
  EXPECT_DOUBLE_EQ(right.bottomMargin(), 8.0);
  // The hanging indent's implicit tab stop, where a list item's text starts.
  ASSERT_EQ(right.tabPositions().size(), 1);
  EXPECT_DOUBLE_EQ(right.tabPositions()[0].position, 24.0);
  EXPECT_EQ(BlockOf(d, "giustificato").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
  const QTextBlockFormat normal = BlockOf(d, "normale");
  EXPECT_EQ(normal.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  EXPECT_DOUBLE_EQ(normal.leftMargin(), 0.0);
  EXPECT_EQ(BlockOf(d, "dentro").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(BlockOf(d, "fuori").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST(RtfReader, CodePagesAndUnicodeEscapes) {
  // Windows-1252 is the default and covers 0x80-0x9F, where it differs from Latin-1.
  EXPECT_EQ(Text(*Read("{\\rtf1\\ansi perch\\'e9 citt\\'E0 \\'80 \\'93q\\'94 \\'85}")),
            u"perch\u00e9 citt\u00e0 \u20ac \u201cq\u201d \u2026"_qs);
  EXPECT_EQ(Text(*Read("{\\rtf1 perch\\'e9}")), u"perch\u00e9"_qs);
  // Raw 8-bit bytes are text in the document's code page too.
  EXPECT_EQ(Text(*Read("{\\rtf1\\ansi\\ansicpg1252 citt\xe0}")), u"citt\u00e0"_qs);
  // \uN with the \ucN characters that stand for it in older readers.
  EXPECT_EQ(Text(*Read("{\\rtf1 \\u8364?, \\uc2\\u955\\'3f\\'3f x, {\\uc0\\u8220 q}\\u8221?}")),
            u"\u20ac, \u03bb x, \u201cq\u201d"_qs);
  EXPECT_EQ(Text(*Read("{\\rtf1 \\uc1\\u-3913?\\u-10179?\\u-8704?}")),
            u"\uf0b7\U0001F600"_qs);  // negative values and a surrogate pair
  // A symbol font's bytes are glyph numbers, not Windows-1252.
  EXPECT_EQ(Text(*Read("{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset2 Symbol;}}"
                       "{\\f1 \\'b7}\\f0 \\'b7}")),
            u"\u2022\u00b7"_qs);
  if (!QStringDecoder("windows-1251").isValid() || !QStringDecoder("windows-1250").isValid())
    GTEST_SKIP() << "this Qt has no Windows-1250/1251 converter";
  EXPECT_EQ(Text(*Read("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}")), u"\u041f\u0440\u0438"_qs);
  // A font's charset wins over the document's code page.
  EXPECT_EQ(Text(*Read("{\\rtf1\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 Arial CE;}}"
                       "\\f1\\'b9\\f0\\'b9}")),
            u"\u0105\u00b9"_qs);
}

TEST(RtfReader, DestinationsThatHoldNoTextAreSkippedWhole) {
  auto document = Read(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial{\\*\\panose 0000}{\\*\\falt Helv};}}"
      "{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{\\s0 Normal;}{\\s1 Titolo 1;}}"
      "{\\info{\\title Titolo nascosto}{\\author Autore}}{\\*\\generator Writer;}"
      "{\\*\\sconosciuto testo segreto {\\b annidato}}"
      "{\\pict\\pngblip\\picw10 89504e470d0a1a0a}"
      "{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 01050000}{\\result{\\pict 00ff}}}"
      "{\\header intestazione}{\\footer pie}{\\*\\bkmkstart segnalibro}"
      "Visibile\\bin6 {}}\\{x fine}");
  EXPECT_EQ(Text(*document), "Visibile fine");
  EXPECT_EQ(FormatOf(*document, "Visibile").fontFamilies().toStringList(), QStringList{"Arial"});
}

TEST(RtfReader, HyperlinkFieldsBecomeLinks) {
  auto document = Read(
      "{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}Vedi "
      "{\\field{\\*\\fldinst{HYPERLINK \"https://www.example.com/\" \\\\o \"Suggerimento\"}}"
      "{\\fldrslt{\\ul\\cf1 il sito}}} dopo "
      "{\\field{\\*\\fldinst HYPERLINK \\\\l \"sezione\"}{\\fldrslt qui}} e "
      "{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}.}");
  const QTextDocument& d = *document;
  EXPECT_EQ(Text(d), "Vedi il sito dopo qui e 3.");
  const QTextCharFormat link = FormatOf(d, "il sito");
  EXPECT_TRUE(link.isAnchor());
  EXPECT_EQ(link.anchorHref(), "https://www.example.com/");
  EXPECT_EQ(link.foreground().color(), QColor(0, 128, 0));  // the document's own colour stays
  EXPECT_EQ(FormatOf(d, "qui").anchorHref(), "#sezione");
  EXPECT_TRUE(FormatOf(d, "qui").fontUnderline());
  EXPECT_FALSE(FormatOf(d, "dopo").isAnchor());
  EXPECT_FALSE(FormatOf(d, "3").isAnchor());
}

TEST(LoadDocument, WebAddressesInTheTextBecomeLinks) {
  SealedTextDocument document;
  LoadDocument(
      "{\\rtf1 Sito: https://www.example.com/info, oppure www.example.com. Poi "
      "{\\field{\\*\\fldinst HYPERLINK \"https://a.example/\"}{\\fldrslt "
      "https://b.example/}} fine}",
      document);
  EXPECT_EQ(FormatOf(document, "https://www").anchorHref(), "https://www.example.com/info");
  EXPECT_EQ(FormatOf(document, "www.example.com.").anchorHref(), "http://www.example.com");
  EXPECT_FALSE(FormatOf(document, ". Poi").isAnchor());     // trailing dot is no part of it
  EXPECT_FALSE(FormatOf(document, ", oppure").isAnchor());  // nor the comma
  // A field keeps its own target.
  EXPECT_EQ(FormatOf(document, "https://b").anchorHref(), "https://a.example/");
}

TEST(LoadDocument, WhatIsNotRichTextIsShownAsPlainText) {
  SealedTextDocument document;
  LoadDocument("Riga uno\n{\\b non formato}\r\nvai su https://www.example.com/", document);
  EXPECT_EQ(Blocks(document),
            (QStringList{"Riga uno", "{\\b non formato}", "vai su https://www.example.com/"}));
  EXPECT_TRUE(FormatOf(document, "https://").isAnchor());
  LoadDocument("citt\xc3\xa0", document);  // UTF-8
  EXPECT_EQ(Text(document), u"citt\u00e0"_qs);
  LoadDocument("citt\xe0 \x80", document);  // not UTF-8: Windows-1252
  EXPECT_EQ(Text(document), u"citt\u00e0 \u20ac"_qs);
  LoadDocument(" {\\rtf1 spazio davanti}", document);
  EXPECT_EQ(Text(document), " {\\rtf1 spazio davanti}");
  EXPECT_FALSE(IsRichText("{\\rt"));
  EXPECT_TRUE(IsRichText("{\\rtf1}"));
}

TEST(SealedTextDocument, NeverLoadsAResourceTheTextPointsTo) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString picture = dir.filePath("immagine.png");
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(picture));
  const QString html = "<p>x<img src=\"" + QUrl::fromLocalFile(picture).toString() + "\"></p>";
  const QUrl url = QUrl::fromLocalFile(picture);

  QTextDocument ordinary;  // shows that the check below could fail
  ordinary.setHtml(html);
  ASSERT_FALSE(ordinary.resource(QTextDocument::ImageResource, url).isNull());

  SealedTextDocument sealed;
  sealed.setHtml(html);
  sealed.documentLayout();  // layout asks for the picture
  EXPECT_TRUE(sealed.resource(QTextDocument::ImageResource, url).isNull());
  EXPECT_TRUE(sealed.loadResource(QTextDocument::ImageResource, url).isNull());
}

struct MalformedCase {
  const char* name;
  QByteArray rtf;
  QStringList present;  // texts that must be read
};

TEST(RtfReader, MalformedInputYieldsWhatCanBeRead) {
  const QByteArray deep =
      "{\\rtf1 prima " + QByteArray(100000, '{') + "profondo" + QByteArray(100000, '}') + " dopo}";
  const QByteArray unclosed = "{\\rtf1 prima " + QByteArray(100000, '{') + "aperto";
  const QByteArray closers = "{\\rtf1 prima}" + QByteArray(100000, '}') + " oltre";
  const std::vector<MalformedCase> cases = {
      {"unclosed group", "{\\rtf1 abc{\\b def", {"abcdef"}},
      {"too many closers", "{\\rtf1 abc}}}} def}", {"abc", "def"}},
      {"100000 nested groups", deep, {"prima", "profondo", "dopo"}},
      {"100000 unclosed groups", unclosed, {"prima", "aperto"}},
      {"100000 stray closers", closers, {"prima", "oltre"}},
      {"truncated hex escape", "{\\rtf1 abc\\'e", {"abc"}},
      {"truncated control word", "{\\rtf1 abc\\pa", {"abc"}},
      {"truncated backslash", "{\\rtf1 abc\\", {"abc"}},
      {"truncated field", "{\\rtf1 abc{\\field{\\*\\fldinst HYPERLINK \"x", {"abc"}},
      {"bad hex digits", "{\\rtf1 a\\'zzb\\'4}", {"azzb"}},
      {"30-digit parameters",
       "{\\rtf1 a\\fs999999999999999999999999999999 b\\li-999999999999999999999999999999 c"
       "\\uc999999999999999999999999999999 d\\f123456789012345678901234567890 e"
       "\\cf999999999999999999999999999999 f\\par g}",
       {"g"}},
      {"huge binary length", "{\\rtf1 a\\bin999999999999999999999999999999 b}", {"a"}},
      {"negative binary length", "{\\rtf1 a\\bin-5 b}", {"ab"}},
      {"control word of 1000 letters", "{\\rtf1 a\\" + QByteArray(1000, 'x') + " b}", {"ab"}},
      {"nul bytes", QByteArray("{\\rtf1 a\0b}\0\0", 14), {"ab"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = Read(c.rtf);
    const QString text = Text(*document);
    for (const QString& expected : c.present)
      EXPECT_TRUE(text.contains(expected)) << text.left(200).toStdString();
  }
}

TEST(RtfReader, BinaryJunkNeitherCrashesNorHangs) {
  QRandomGenerator random(20240521);
  for (int round = 0; round < 20; ++round) {
    QByteArray junk = "{\\rtf1 ";
    junk.resize(200000);
    for (qsizetype i = 7; i < junk.size(); ++i) {
      // Plenty of RTF syntax among the noise, so every branch of the reader is reached.
      static constexpr char kSyntax[] = "{}\\'*;0123456789-abuf ";
      const quint32 r = random.generate();
      junk[i] = (r & 1) ? kSyntax[(r >> 1) % (sizeof kSyntax - 1)] : static_cast<char>(r >> 8);
    }
    auto document = Read(junk);
    EXPECT_LE(document->characterCount(), junk.size() + 1);
  }
}

TEST(RtfReader, InputIsReadUpToTheSizeLimit) {
  // 50 MB of formatted text: the reader stops at its limit instead of growing with the input.
  const QByteArray chunk = "{\\b grassetto}\\i corsivo\\i0\\par testo semplice ";
  QByteArray big = "{\\rtf1 inizio ";
  while (big.size() < 50 * 1024 * 1024) big += chunk;
  auto document = Read(big);
  EXPECT_TRUE(Text(*document).startsWith("inizio"));
  const qsizetype read_text = document->characterCount();
  EXPECT_GT(read_text, kMaxDocumentBytes / 4);
  EXPECT_LT(read_text, kMaxDocumentBytes);
}

}  // namespace
}  // namespace codicebarre::richtext
