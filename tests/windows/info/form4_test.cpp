#include "windows/info/form4.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "util/filenames.h"
#include "windows/richtext/rtf_reader.h"

namespace codicebarre {
namespace {

QString DocPath() {
  return QCoreApplication::applicationDirPath() + "/InfoKV.rtf";
}

void WriteDoc(const QByteArray& content) {
  QFile file(DocPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(content), content.size());
}

QByteArray ShippedDoc() {
  QFile file(QStringLiteral(CODICEBARRE_INFO_DOC_SOURCE));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

QString Shown() {
  return Form4->NuovoRichEdit->document()->toPlainText();
}

QMessageBox* ErrorBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String(kInfoErrorBoxName) && widget->isVisible())
      return qobject_cast<QMessageBox*>(widget);
  }
  return nullptr;
}

// Closes the error box the way a user would, and reports what it said.
QString DismissErrorBox() {
  QMessageBox* box = ErrorBox();
  if (!box) return {};
  QString said = box->text() + "\n" + box->informativeText();
  QTest::keyClick(box, Qt::Key_Return);
  QApplication::processEvents();
  return said;
}

// A long document, so that the view can scroll.
QByteArray LongRtf(const char* marker) {
  QByteArray rtf = QByteArray("{\\rtf1\\ansi\\ansicpg1252 {\\b ") + marker + "}\\par ";
  for (int i = 0; i < 300; ++i) rtf += "Riga " + QByteArray::number(i) + " del documento\\par ";
  return rtf + "fine}";
}

// Each case starts from a fresh window and the shipped document, and leaves both as it found.
class InfoWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    shipped_ = ShippedDoc();
    ASSERT_FALSE(shipped_.isEmpty());
    WriteDoc(shipped_);
    delete Form4;
    Form4 = new TForm4();
  }
  void TearDown() override {
    while (ErrorBox()) DismissErrorBox();
    delete Form4;
    Form4 = nullptr;
    AppFolder.clear();
    QFile::remove(DocPath());
    WriteDoc(shipped_);
  }
  QByteArray shipped_;
};

TEST_F(InfoWindow, IsBuiltAsDesigned) {
  EXPECT_EQ(Form4->windowTitle(), "Informazioni ");
  EXPECT_EQ(Form4->size(), QSize(668, 537));
  EXPECT_TRUE(Form4->isWindow());
  EXPECT_EQ(Form4->parentWidget(), nullptr);
  EXPECT_FALSE(Form4->isVisible());                       // hidden until ShowInfo
  EXPECT_NE(Form4->minimumSize(), Form4->maximumSize());  // sizeable
  EXPECT_EQ(Form4->font().pointSize(), 8);

  const InfoRichEdit* edit = Form4->NuovoRichEdit;
  EXPECT_EQ(edit->objectName(), "NuovoRichEdit");
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_FALSE(edit->openLinks());
  EXPECT_FALSE(edit->openExternalLinks());
  EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(edit->font().pointSize(), 8);
  EXPECT_EQ(edit->document()->defaultFont().pointSize(), 8);
}

TEST_F(InfoWindow, ShowInfoShowsTheShippedDocumentFromItsStartCentredOverTheMainWindow) {
  QWidget main;
  main.setObjectName("Form1");
  main.setGeometry(150, 120, 900, 700);
  main.show();

  ShowInfo();
  ASSERT_TRUE(Form4->isVisible());
  EXPECT_EQ(ErrorBox(), nullptr);
  // The document fills the client area above the strip of "Chiudi".
  const QRect area = Form4->NuovoRichEdit->geometry();
  EXPECT_EQ(area.topLeft(), QPoint(0, 0));
  EXPECT_EQ(area.width(), Form4->width());
  EXPECT_LE(area.bottom(), Form4->BitBtn1->geometry().top());
  EXPECT_LE(Form4->height() - area.height(), 50);
  EXPECT_LE((Form4->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);

  // AppFolder is the executable's own folder, with its separator.
  const QString folder = QString::fromStdU16String(AppFolder);
  EXPECT_EQ(folder, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) +
                        QChar(PathSeparator()));

  // The shipped document, read as rich text: title first, accents decoded, no RTF syntax shown.
  const QTextDocument* document = Form4->NuovoRichEdit->document();
  EXPECT_EQ(document->firstBlock().text(), "Codice a barre");
  const QString text = Shown();
  for (const QString& expected :
       {u"EAN-13"_qs, u"EAN-8"_qs, u"UPC-A"_qs, u"Altezza"_qs, u"Spessore"_qs, u"Salva"_qs,
        u"Copia"_qs, u"pu\u00f2"_qs, u"cifra di controllo"_qs, u"\u2022"_qs,
        // The road of a price list: open it, check its rows, print them.
        u"Apri elenco\u2026"_qs, u"Elenchi recenti"_qs, u"Foglio"_qs, u"Annulla"_qs,
        u"Stampa etichette\u2026"_qs, u"Salva immagini\u2026"_qs, u"Nuovi GTIN\u2026"_qs})
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
  EXPECT_FALSE(text.contains(u"\\"_qs));
  EXPECT_FALSE(text.contains(u"Times New Roman"_qs));
  QTextCursor title(document->firstBlock());
  title.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(title.charFormat().fontWeight(), QFont::Bold);
  // The project is its own publisher: no placeholder, no dead link.
  EXPECT_TRUE(text.contains(u"codicebarre-cli"_qs));
  for (const QString& unfinished : {u"segnaposto"_qs, u"example.com"_qs, u"Editore"_qs})
    EXPECT_FALSE(text.contains(unfinished)) << unfinished.toStdString();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      EXPECT_TRUE(it.fragment().charFormat().anchorHref().isEmpty()) << block.text().toStdString();

  EXPECT_EQ(Form4->NuovoRichEdit->textCursor().position(), 0);
  EXPECT_EQ(Form4->NuovoRichEdit->verticalScrollBar()->value(), 0);
}

TEST_F(InfoWindow, ShowInfoAgainReloadsAChangedFileAndReturnsToTheStart) {
  WriteDoc(LongRtf("Prima versione"));
  ShowInfo();
  InfoRichEdit* edit = Form4->NuovoRichEdit;
  ASSERT_TRUE(Shown().startsWith("Prima versione"));
  const QPoint placed = Form4->pos();

  edit->moveCursor(QTextCursor::End);
  QScrollBar* bar = edit->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  Form4->move(placed + QPoint(40, 30));  // the user moved it: it stays there

  WriteDoc(LongRtf("Seconda versione"));
  ShowInfo();
  EXPECT_TRUE(Shown().startsWith("Seconda versione"));
  EXPECT_FALSE(Shown().contains("Prima versione"));
  EXPECT_EQ(edit->textCursor().position(), 0);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(Form4->pos(), placed + QPoint(40, 30));
  EXPECT_EQ(ErrorBox(), nullptr);
}

TEST_F(InfoWindow, MissingFileShowsTheWindowAndAnItalianMessageAndKeepsTheContent) {
  ASSERT_TRUE(QFile::remove(DocPath()));
  ShowInfo();
  EXPECT_TRUE(Form4->isVisible());
  EXPECT_TRUE(Shown().isEmpty());  // empty the first time
  ASSERT_NE(ErrorBox(), nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), ErrorBox());
  QString said = DismissErrorBox();
  EXPECT_TRUE(said.contains(QDir::toNativeSeparators(DocPath()))) << said.toStdString();
  EXPECT_TRUE(said.contains("non esiste")) << said.toStdString();
  EXPECT_EQ(ErrorBox(), nullptr);

  // After a good read, a failing one leaves the content as it was; each failure says so again.
  WriteDoc(shipped_);
  ShowInfo();
  const QString good = Shown();
  ASSERT_TRUE(good.startsWith("Codice a barre"));
  ASSERT_TRUE(QFile::remove(DocPath()));
  Form4->hide();
  ShowInfo();
  EXPECT_TRUE(Form4->isVisible());
  EXPECT_EQ(Shown(), good);
  EXPECT_FALSE(DismissErrorBox().isEmpty());
  ShowInfo();
  EXPECT_FALSE(DismissErrorBox().isEmpty());
  EXPECT_EQ(Shown(), good);

  // A folder in the document's place is refused the same way.
  ASSERT_TRUE(QDir().mkdir(DocPath()));
  ShowInfo();
  said = DismissErrorBox();
  QDir().rmdir(DocPath());
  EXPECT_TRUE(said.contains("cartella")) << said.toStdString();
  EXPECT_EQ(Shown(), good);
}

TEST_F(InfoWindow, OversizedFileIsRefusedAndPlainTextIsShownAsItIs) {
  WriteDoc("Testo semplice, non RTF.\n{\\b resta com'\xe8}\n");
  ShowInfo();
  EXPECT_EQ(Shown(), u"Testo semplice, non RTF.\n{\\b resta com'\u00e8}\n"_qs);
  EXPECT_EQ(ErrorBox(), nullptr);

  WriteDoc("{\\rtf1 " + QByteArray(richtext::kMaxDocumentBytes, 'x') + "}");
  ShowInfo();
  const QString said = DismissErrorBox();
  EXPECT_TRUE(said.contains("troppo grande")) << said.toStdString();
  EXPECT_TRUE(Shown().startsWith("Testo semplice"));
}

// Records every attempt to open a web address through the desktop.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened << url; }
};

TEST_F(InfoWindow, ClickingALinkOpensNothing) {
  UrlRecorder recorder;
  for (const char* scheme : {"http", "https", "file"})
    QDesktopServices::setUrlHandler(scheme, &recorder, "open");

  WriteDoc(
      "{\\rtf1 Vai a {\\field{\\*\\fldinst HYPERLINK \"https://www.example.com/\"}"
      "{\\fldrslt il sito}} oppure www.example.com/altro\\par fine}");
  ShowInfo();
  InfoRichEdit* edit = Form4->NuovoRichEdit;
  QSignalSpy clicked(edit, &QTextBrowser::anchorClicked);
  for (const QString& word : {u"il sito"_qs, u"www.example.com/altro"_qs}) {
    QTextCursor at = edit->document()->find(word);
    ASSERT_FALSE(at.isNull());
    at.setPosition(at.selectionStart() + 2);
    const QPoint point = edit->cursorRect(at).center();
    ASSERT_FALSE(edit->anchorAt(point).isEmpty()) << word.toStdString();  // it is a link
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, point);
    QApplication::processEvents();
  }
  EXPECT_EQ(clicked.count(), 2);  // the clicks did reach the links
  EXPECT_TRUE(recorder.opened.isEmpty());
  EXPECT_TRUE(edit->source().isEmpty());
  EXPECT_TRUE(Shown().startsWith("Vai a il sito"));
  for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(InfoWindow, TabStaysInTheTextAndChangesNothing) {
  WriteDoc(LongRtf("Senza collegamenti"));  // a browser's Tab would otherwise walk the links
  ShowInfo();
  InfoRichEdit* edit = Form4->NuovoRichEdit;
  QLineEdit* other = new QLineEdit(Form4);  // somewhere the focus could go
  other->show();
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form4));
  ASSERT_EQ(QApplication::focusWidget(), edit);
  const QString before = Shown();
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), edit);
  QTest::keyClick(edit, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), edit);
  EXPECT_EQ(Shown(), before);
  QTest::keyClicks(edit, "abc");
  EXPECT_EQ(Shown(), before);  // read-only
}

// Counts presses that reach a widget.
class PressCounter : public QObject {
 public:
  int presses = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) ++presses;
    return false;
  }
};

TEST_F(InfoWindow, StaysUsableWhileThePreviewIsModalTowardsTheMainWindow) {
  QWidget main;
  main.setObjectName("Form1");
  main.setGeometry(100, 100, 800, 600);
  main.show();
  QDialog preview(&main);
  preview.setWindowModality(Qt::WindowModal);
  preview.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));

  ShowInfo();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form4));
  PressCounter info_presses, main_presses;
  Form4->NuovoRichEdit->viewport()->installEventFilter(&info_presses);
  main.installEventFilter(&main_presses);
  // Through the window system, where modality is enforced.
  QTest::mouseClick(Form4->windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_EQ(info_presses.presses, 1);
  EXPECT_EQ(main_presses.presses, 0);  // shows that the preview does block what it should
}

// "Chiudi", its letter and Escape each hide the window, as its close box does.
TEST_F(InfoWindow, ChiudiAltHAndEscapeCloseTheWindow) {
  ShowInfo();
  ASSERT_TRUE(Form4->isVisible());
  EXPECT_EQ(Form4->BitBtn1->text(), QStringLiteral("C&hiudi"));
  Form4->BitBtn1->click();
  EXPECT_FALSE(Form4->isVisible());
  ShowInfo();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form4));
  QTest::keyClick(Form4->NuovoRichEdit, Qt::Key_Escape);
  EXPECT_FALSE(Form4->isVisible());
  ShowInfo();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form4));
  QTest::keyClick(Form4, Qt::Key_H, Qt::AltModifier);
  // A button's letter clicks it as a short animation, as the mouse would.
  EXPECT_TRUE(QTest::qWaitFor([] { return !Form4->isVisible(); }, 2000));
  // Hidden, not gone: the next "Info" shows the same window.
  ShowInfo();
  EXPECT_TRUE(Form4->isVisible());
}

}  // namespace
}  // namespace codicebarre

#include "form4_test.moc"
