// The main window driven through its real widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPrintDialog>
#include <QScreen>
#include <QSettings>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/symbology/kinds.h"
#include "tests/support/decode.h"
#include "tests/windows/widget_layout.h"
#include "windows/controls/embedded_fonts.h"
#include "windows/info/form4.h"
#include "windows/list/list_form.h"
#include "windows/main/form1.h"
#include "windows/main/startup.h"
#include "windows/preview/form2.h"
#include "windows/print/print_form.h"
#include "windows/resources/publisher.h"

namespace {

using codicebarre::Form1;
using codicebarre::Form2;
using codicebarre::Form4;
using codicebarre::ImageBox;
using codicebarre::TForm4;
namespace publisher = codicebarre::publisher;

QString Text(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// What the window grows by beyond the design's 660 so that "Tipo" shows every name whole (76 wide
// in the design).
int TypeExtra() {
  return Form1->ComboBox1->geometry().width() - 76;
}

// Takes the requests to open https addresses instead of a browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open"); }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
  std::vector<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened.push_back(url); }
};

// What the preview showed while it was open.
struct PreviewSeen {
  bool opened = false;
  bool modal = false;
  QString code_caption;
  QString size_caption;
  std::optional<std::string> decoded;
  // Every EAN/UPC format, the add-on ignored and required.
  std::optional<codicebarre::testing::FamilyRead> family;
  std::optional<codicebarre::testing::FamilyRead> withAddOn;
  std::optional<codicebarre::testing::SymbolReading> gs1;  // ITF-14, Code 128, QR, Data Matrix
  QString status;                                          // the preview's status line
  QString line;            // the same, as TForm2::StatusText shows it
  bool printable = false;  // "Stampa…" enabled
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    codicebarre::CreateWindows();
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
  }
  void TearDown() override {
    delete Form4;
    Form4 = nullptr;
    delete Form1;  // takes the preview with it
    Form1 = nullptr;
    Form2 = nullptr;
  }

  // Runs action; if the preview comes up meanwhile, notes what it shows and closes it.
  PreviewSeen RunWatchingPreview(const std::function<void()>& action) {
    PreviewSeen seen;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!Form2->isVisible()) return;
      seen.opened = true;
      seen.modal = Form2->isModal() || Form2->windowModality() != Qt::NonModal;
      seen.code_caption = Form2->Label1->text();
      seen.size_caption = Form2->Label4->text();
      seen.decoded = codicebarre::testing::DecodeWithZxing(Form2->Picture());
      seen.family = codicebarre::testing::ReadFamilyWithZxing(Form2->Picture(), false);
      seen.withAddOn = codicebarre::testing::ReadFamilyWithZxing(Form2->Picture(), true);
      seen.gs1 = codicebarre::testing::ReadGs1WithZxing(Form2->Picture());
      seen.line = Form2->StatusText();
      seen.printable = Form2->BitBtn5->isEnabled();
      seen.status = Form2->findChild<QLabel*>(QStringLiteral("StatusText"))
                        ? Form2->findChild<QLabel*>(QStringLiteral("StatusText"))->text()
                        : QString();
      Form2->close();
    });
    watch.start();
    action();
    // Give a preview that would open late (or a queued Enter) the chance to show up.
    QTest::qWait(200);
    watch.stop();
    return seen;
  }

  static std::pair<QPoint, ImageBox*> TopmostAt(ImageBox* image, QPoint local) {
    const QPoint in_panel = image->mapTo(Form1->Panel1, local);
    return {in_panel, qobject_cast<ImageBox*>(Form1->Panel1->childAt(in_panel))};
  }
};

TEST_F(MainWindowTest, StartsCentredWithDefaultCodeAndOtherWindowsHidden) {
  EXPECT_EQ(Form1->windowTitle(), QStringLiteral("Creazione Codice a Barre"));
  // The design's 660, and what "Tipo" needs to show every name whole.
  EXPECT_EQ(Form1->size(), QSize(660 + TypeExtra(), 415));
  EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("21000249"));
  EXPECT_FALSE(Form2->isVisible());
  EXPECT_FALSE(Form4->isVisible());
  EXPECT_TRUE(Form1->Edit1->hasFocus());

  const QRect screen = Form1->screen()->geometry();
  EXPECT_LE(std::abs(Form1->geometry().center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(Form1->geometry().center().y() - screen.center().y()), 1);

  const Qt::WindowFlags flags = Form1->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

TEST_F(MainWindowTest, ControlsSitWhereTheDesignPutsThem) {
  struct Case {
    QWidget* control;
    QRect geometry;
  };
  // Controls anchored right or stretching take the room "Tipo" adds to the design's width.
  const int dw = TypeExtra();
  const std::vector<Case> cases = {
      {Form1->Panel1, {0, 0, 660 + dw, 361}},      {Form1->Panel2, {0, 361, 660 + dw, 54}},
      {Form1->Image1, {136, 1, 384, 164}},         {Form1->Label2, {1, 171, 658, 17}},
      {Form1->Label6, {12, 334, 632, 20}},         {Form1->Label1, {20, 4, 285, 13}},
      {Form1->Edit1, {20, 18, 285, 30}},           {Form1->BitBtn1, {312, 20, 96, 25}},
      {Form1->BitBtn2, {566 + dw, 20, 75, 25}},    {Form1->BitBtn3, {489 + dw, 21, 75, 25}},
      {Form1->Image_Tile[0], {18, 207, 97, 116}},  {Form1->Image_TileSmall[0], {23, 306, 88, 26}},
      {Form1->Image_Tile[1], {146, 207, 97, 116}}, {Form1->Image_TileSmall[1], {150, 306, 88, 26}},
      {Form1->Image_Tile[2], {272, 207, 96, 116}}, {Form1->Image_TileSmall[2], {276, 306, 88, 26}},
      {Form1->Image_Tile[3], {398, 207, 96, 116}}, {Form1->Image_TileSmall[3], {402, 306, 88, 26}},
      {Form1->Image_Tile[4], {524, 207, 96, 116}}, {Form1->Image_TileSmall[4], {528, 306, 88, 26}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.control->geometry(), c.geometry) << c.control->objectName().toStdString();

  EXPECT_EQ(Form1->Label2->text(),
            QStringLiteral(u"Crea l\u2019immagine del codice a barre con un semplice clic"));
  EXPECT_EQ(Form1->Label1->text(),
            QStringLiteral(" Inserire il &codice (EAN, UPC, ISBN, ITF-14, GS1) "));
  // The caption shows whole in its place, and Alt+C takes the focus to the entry box.
  EXPECT_LE(Form1->Label1->fontMetrics().horizontalAdvance(
                QStringLiteral(" Inserire il codice (EAN, UPC, ISBN, ITF-14, GS1) ")),
            Form1->Label1->width());
  EXPECT_EQ(Form1->Label1->buddy(), Form1->Edit1);
  EXPECT_EQ(Form1->Label6->text(), QStringLiteral("Altri nostri Software Gratuiti"));
  EXPECT_EQ(Form1->Edit1->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
  EXPECT_EQ(Form1->Edit1->palette().color(QPalette::Base), QColor(223, 239, 255));
  EXPECT_EQ(Form1->Label2->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(Form1->Label6->palette().color(QPalette::WindowText), QColor(0, 0, 128));

  // Tab order within the bottom strip: "Tipo" right after the entry box.
  EXPECT_EQ(Form1->Edit1->nextInFocusChain(), Form1->ComboBox1);
  EXPECT_EQ(Form1->ComboBox1->nextInFocusChain(), Form1->BitBtn1);
  EXPECT_EQ(Form1->BitBtn1->nextInFocusChain(), Form1->BitBtn2);
  EXPECT_EQ(Form1->BitBtn2->nextInFocusChain(), Form1->BitBtn3);
}

// Every button and field has its letter; the logo and the tiles follow the strip in Tab, and
// Space or Return on one opens what a click opens.
TEST_F(MainWindowTest, KeysReachEveryControlAndTile) {
  EXPECT_EQ(Form1->BitBtn1->text(), QStringLiteral("C&rea Codice"));
  EXPECT_EQ(Form1->BitBtn2->text(), QStringLiteral("C&hiudi"));
  EXPECT_EQ(Form1->BitBtn3->text(), QStringLiteral("&Info"));
  EXPECT_EQ(Form1->Label3->text(), QStringLiteral("&Tipo"));
  EXPECT_EQ(Form1->Label3->buddy(), Form1->ComboBox1);
  Form1->activateWindow();
  Form1->BitBtn1->setFocus();
  QTest::keyClick(Form1, Qt::Key_T, Qt::AltModifier);
  EXPECT_TRUE(Form1->ComboBox1->hasFocus());
  QTest::keyClick(Form1, Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(Form1->Edit1->hasFocus());

  QWidget* expected[] = {Form1->Image1,        Form1->Image_Tile[0], Form1->Image_Tile[1],
                         Form1->Image_Tile[2], Form1->Image_Tile[3], Form1->Image_Tile[4]};
  Form1->BitBtn3->setFocus();
  for (QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
  // A tile without an address tells about the program, from the keyboard as from the mouse.
  for (int i = 0; i < 5; ++i) {
    const auto& tile = publisher::kTiles[static_cast<std::size_t>(i)];
    if (!tile.url.empty() || tile.name == u"Etichette" || tile.name == u"Listino") continue;
    Form4->hide();
    Form1->Image_Tile[i]->setFocus();
    QTest::keyClick(Form1->Image_Tile[i], Qt::Key_Space);
    EXPECT_TRUE(Form4->isVisible()) << i;
    Form4->hide();
    break;
  }
}

TEST_F(MainWindowTest, GradientsRunBetweenTheirColours) {
  // First and last rows, within the step of one row of the gradient.
  auto expect_near = [](QColor seen, QColor expected, int tolerance) {
    EXPECT_NEAR(seen.red(), expected.red(), tolerance) << seen.name().toStdString();
    EXPECT_NEAR(seen.green(), expected.green(), tolerance) << seen.name().toStdString();
    EXPECT_NEAR(seen.blue(), expected.blue(), tolerance) << seen.name().toStdString();
  };
  const QImage top = Form1->JvGradient2->grab().toImage();
  expect_near(top.pixelColor(5, 0), QColor(253, 254, 255), 1);
  expect_near(top.pixelColor(5, top.height() - 1), QColor(91, 173, 255), 2);
  expect_near(top.pixelColor(5, top.height() / 2), QColor(172, 214, 255), 2);

  const QImage bottom = Form1->JvGradient1->grab().toImage();
  expect_near(bottom.pixelColor(5, 0), QColor(213, 234, 255), 5);
  expect_near(bottom.pixelColor(5, bottom.height() - 1), QColor(0, 64, 128), 5);
}

TEST_F(MainWindowTest, ResizingKeepsTilesDownLogoWideAndButtonsRight) {
  // The top panel's controls stretch from their first width; the strip's buttons keep their
  // distance from the right edge.
  const int dw = 800 - Form1->width(), dh = 85;
  Form1->resize(800, 500);
  QApplication::processEvents();
  EXPECT_EQ(Form1->Panel2->geometry(), QRect(0, 446, 800, 54));
  EXPECT_EQ(Form1->Image1->geometry(), QRect(136, 1, 384 + dw, 164));
  EXPECT_EQ(Form1->Label2->geometry(), QRect(1, 171, 658 + dw, 17));
  EXPECT_EQ(Form1->Label6->geometry(), QRect(12, 334 + dh, 632 + dw, 20));
  EXPECT_EQ(Form1->Image_Tile[2]->geometry(), QRect(272, 207 + dh, 96, 116));
  EXPECT_EQ(Form1->Image_TileSmall[2]->geometry(), QRect(276, 306 + dh, 88, 26));
  EXPECT_EQ(Form1->BitBtn2->geometry(), QRect(566 + 140, 20, 75, 25));
  EXPECT_EQ(Form1->BitBtn3->geometry(), QRect(489 + 140, 21, 75, 25));
  EXPECT_EQ(Form1->Edit1->geometry(), QRect(20, 18, 285, 30));
  EXPECT_EQ(Form1->BitBtn1->geometry(), QRect(312, 20, 96, 25));
  EXPECT_EQ(Form1->JvGradient2->geometry(), Form1->Panel1->contentsRect());
}

TEST_F(MainWindowTest, CreaCodiceOpensThePreviewWithTheTypedText) {
  struct Case {
    QString typed;
    QString caption;  // the code as drawn: without the blanks around it
    std::optional<std::string> decoded;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("21000249"), QStringLiteral(" Codice a Barre: 21000249 "), "21000249"},
      {QString(), QStringLiteral(" Codice a Barre:  "), std::nullopt},
      {QStringLiteral("  21000249 "), QStringLiteral(" Codice a Barre: 21000249 "), "21000249"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    Form1->Edit1->setText(c.typed);
    const PreviewSeen seen =
        RunWatchingPreview([] { QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton); });
    EXPECT_TRUE(seen.opened);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.code_caption, c.caption);
    EXPECT_EQ(QString::fromStdU16String(codicebarre::CurrentCode), c.typed.trimmed());
    if (c.decoded) {
      EXPECT_EQ(seen.size_caption, QStringLiteral("Dimensioni: 434x252"));
      EXPECT_EQ(seen.decoded, c.decoded);
    }
    EXPECT_FALSE(Form2->isVisible());
    // The entry keeps what was typed.
    EXPECT_EQ(Form1->Edit1->text(), c.typed);
  }
}

// "Tipo" lists Automatico first and chosen, then each kind; it sits right of "Crea Codice" and
// gives way to "Info" as the window narrows.
TEST_F(MainWindowTest, TheTypeSelectorStartsAtAutomaticoBetweenTheButtons) {
  // The EAN/UPC family first; other symbologies follow.
  QStringList items;
  for (int i = 0; i < std::min(8, Form1->ComboBox1->count()); ++i)
    items << Form1->ComboBox1->itemText(i);
  EXPECT_EQ(items, QStringList({"Automatico", "EAN-13", "EAN-8", "UPC-A", "UPC-E", "ISBN", "ISSN",
                                "ISMN"}));
  EXPECT_EQ(Form1->ComboBox1->count(), 1 + static_cast<int>(codicebarre::Kinds().size()));
  EXPECT_EQ(Form1->ComboBox1->currentText(), "Automatico");
  EXPECT_EQ(Form1->ChosenKind(), std::nullopt);
  EXPECT_EQ(Form1->Label3->text(), "&Tipo");
  EXPECT_EQ(Form1->ComboBox1->geometry(), QRect(410, 20, 76 + TypeExtra(), 25));
  // At the window's first width the closed box shows every name whole.
  {
    QComboBox* box = Form1->ComboBox1;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.rect = QRect(QPoint(), box->size());
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    for (int i = 0; i < box->count(); ++i)
      EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(i)), field.width())
          << box->itemText(i).toStdString();
  }
  for (int width : {660, 800, Form1->minimumWidth()}) {
    Form1->resize(width, 415);
    QApplication::processEvents();
    const QRect box = Form1->ComboBox1->geometry();
    EXPECT_GT(box.left(), Form1->BitBtn1->geometry().right()) << width;
    EXPECT_LT(box.right(), Form1->BitBtn3->geometry().left()) << width;
    EXPECT_GE(box.width(), 50) << width;
  }
}

// The kind chosen with the keyboard draws the code as that kind, add-on and all.
TEST_F(MainWindowTest, TheChosenTypeDrawsTheCodeAsThatKind) {
  if (!codicebarre::testing::kHaveZxing) GTEST_SKIP() << "needs zxing-cpp";
  struct Case {
    int downs;  // arrow presses from Automatico
    QString typed;
    const char* format;
    std::string text;  // as zxing-cpp gives it, the add-on after a blank
  } cases[] = {
      {4, QStringLiteral("01234565+12"), "UPC-E", "01234565 12"},
      {3, QStringLiteral("036000291452"), "UPC-A", "036000291452"},
      {5, QStringLiteral("978-88-06-23570-3+51299"), "EAN-13", "9788806235703 51299"},
      {0, QStringLiteral("9771234567003+05"), "EAN-13", "9771234567003 05"},
      {0, QStringLiteral("01234565"), "EAN-8", "01234565"},  // eight digits stay EAN-8
  };
  Form1->activateWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    Form1->Edit1->setText(c.typed);
    Form1->ComboBox1->setFocus();
    QTest::keyClick(Form1->ComboBox1, Qt::Key_Home);
    for (int i = 0; i < c.downs; ++i) QTest::keyClick(Form1->ComboBox1, Qt::Key_Down);
    const PreviewSeen seen =
        RunWatchingPreview([] { QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton); });
    ASSERT_TRUE(seen.opened);
    const auto& read = c.text.find(' ') != std::string::npos ? seen.withAddOn : seen.family;
    ASSERT_TRUE(read);
    EXPECT_EQ(read->format, c.format);
    EXPECT_EQ(read->text, c.text);
  }
  // A kind's own rule refuses what it cannot draw, and nothing is drawn.
  Form1->Edit1->setText(QStringLiteral("123456000001"));
  Form1->ComboBox1->setCurrentIndex(4);
  const PreviewSeen refused =
      RunWatchingPreview([] { QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton); });
  ASSERT_TRUE(refused.opened);
  EXPECT_FALSE(refused.family);
}

// The GS1 carton and 2D symbols chosen in "Tipo": drawn, read by zxing-cpp as their symbology
// and content, and the status line says the preview reads; an element string their rule refuses
// draws nothing and the line names the AI at fault.
TEST_F(MainWindowTest, TheGs1TypesDrawTheirSymbolsAndRefuseWhatTheirRuleRefuses) {
  if (!codicebarre::testing::kHaveZxing) GTEST_SKIP() << "needs zxing-cpp";
  const char GS = '\x1D';
  struct Case {
    const char* type;
    QString typed;
    const char* identifier;
    std::string content;
  } cases[] = {
      {"ITF-14", QStringLiteral("5901234123457"), "]I1", "05901234123457"},
      {"GS1-128", QStringLiteral("(01)05901234123457(10)L1(17)271231"), "]C1",
       std::string("010590123412345710L1") + GS + "17271231"},
      {"GS1 QR Code", QStringLiteral("(01)05901234123457(10)L1"), "]Q1",
       "https://id.gs1.org/01/05901234123457/10/L1"},
      {"GS1 DataMatrix", QStringLiteral("(01)05901234123457(21)S/7"), "]d2",
       "010590123412345721S/7"},
      // The Digital Link address without FNC1 first, read with no GS1 flag.
      {"DataMatrix (Digital Link)", QStringLiteral("(01)05901234123457(10)L1"), "]d1",
       "https://id.gs1.org/01/05901234123457/10/L1"},
  };
  Form1->activateWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const int index = Form1->ComboBox1->findText(QString::fromLatin1(c.type));
    ASSERT_GE(index, 0);
    Form1->ComboBox1->setCurrentIndex(index);
    Form1->Edit1->setText(c.typed);
    const PreviewSeen seen =
        RunWatchingPreview([] { QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton); });
    ASSERT_TRUE(seen.opened);
    ASSERT_TRUE(seen.gs1);
    EXPECT_EQ(seen.gs1->Identifier, c.identifier);
    EXPECT_EQ(seen.gs1->Text, c.content);
    EXPECT_TRUE(seen.line.startsWith("Leggibile")) << seen.line.toStdString();
    // What the reader read from the picture: an ITF-14 of a GTIN-13 reads as 14 digits.
    if (c.identifier == std::string("]I1")) {
      EXPECT_TRUE(seen.line.startsWith("Leggibile: 05901234123457 ")) << seen.line.toStdString();
    }
    // Every kind goes on labels: "Stampa…" is there for it.
    EXPECT_TRUE(seen.printable);
  }
  Form1->ComboBox1->setCurrentIndex(Form1->ComboBox1->findText(QStringLiteral("GS1-128")));
  Form1->Edit1->setText(QStringLiteral("(01)05901234123457(17)271332"));
  const PreviewSeen refused =
      RunWatchingPreview([] { QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton); });
  ASSERT_TRUE(refused.opened);
  EXPECT_FALSE(refused.gs1);
  EXPECT_TRUE(refused.line.contains(QStringLiteral("AI (17): data non valida")))
      << refused.line.toStdString();
}

// The preview's "Ind." makes the GTIN-14 of another packaging level from a GTIN-13: the symbol
// carries it, the caption shows it and the status line says how it was made. Only the GS1 kinds
// take it; an empty field draws the code as typed again.
// "Peso variabile" in "Tipo": the item and the price (or weight) typed make the EAN-13 of
// prefix 2 that zxing-cpp reads, and the status line says what it holds; what its rule refuses
// draws nothing and the line says why.
TEST_F(MainWindowTest, VariableMeasureTellsTheItemAndPriceItReads) {
  if (!codicebarre::testing::kHaveZxing) GTEST_SKIP() << "needs zxing-cpp";
  const int index = Form1->ComboBox1->findText(QStringLiteral("Peso variabile"));
  ASSERT_GE(index, 0);
  Form1->activateWindow();
  Form1->ComboBox1->setCurrentIndex(index);
  const std::pair<QString, const char*> cases[] = {
      {QStringLiteral("123456 12,34"), "2123456012347"},
      {QStringLiteral("123456 0,750 kg"), "2123456007503"},
  };
  const char* said[] = {"articolo 123456, € 12,34", "articolo 123456, 0,750 kg"};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].second);
    Form1->Edit1->setText(cases[i].first);
    const PreviewSeen seen =
        RunWatchingPreview([] { QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton); });
    ASSERT_TRUE(seen.opened);
    ASSERT_TRUE(seen.family);
    EXPECT_EQ(seen.family->format, "EAN-13");
    EXPECT_EQ(seen.family->text, cases[i].second);
    EXPECT_TRUE(seen.line.startsWith(QStringLiteral("Leggibile: ") +
                                     QString::fromLatin1(cases[i].second) + " (" +
                                     QString::fromUtf8(said[i]) + ")"))
        << seen.line.toStdString();
    EXPECT_TRUE(seen.printable);
  }
  Form1->Edit1->setText(QStringLiteral("123456 12,345"));
  const PreviewSeen refused =
      RunWatchingPreview([] { QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton); });
  ASSERT_TRUE(refused.opened);
  EXPECT_FALSE(refused.family);
  EXPECT_TRUE(refused.line.contains(QStringLiteral("al più 2 decimali")))
      << refused.line.toStdString();
}

TEST_F(MainWindowTest, TheIndicatorMakesAGtin14ForTheGs1KindsOnly) {
  if (!codicebarre::testing::kHaveZxing) GTEST_SKIP() << "needs zxing-cpp";
  Form1->activateWindow();
  auto read = [] {
    return codicebarre::testing::ReadGs1WithZxing(Form2->Picture())
        .value_or(codicebarre::testing::SymbolReading{})
        .Text;
  };
  auto whileShown = [](const std::function<void()>& act) {
    bool ran = false;
    QTimer::singleShot(0, Form2, [&] {
      ran = true;
      act();
      Form2->BitBtn1->click();
    });
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(ran);
  };
  Form1->ComboBox1->setCurrentIndex(Form1->ComboBox1->findText(QStringLiteral("ITF-14")));
  Form1->Edit1->setText(QStringLiteral("5901234123457"));
  whileShown([&] {
    ASSERT_TRUE(Form2->Edit1->isEnabled());
    EXPECT_EQ(read(), "05901234123457");
    // Typed into the field; a letter or a second digit is not taken.
    Form2->Edit1->setFocus();
    QTest::keyClicks(Form2->Edit1, QStringLiteral("A3"));
    QTest::keyClicks(Form2->Edit1, QStringLiteral("7"));
    EXPECT_EQ(Form2->Edit1->text(), "3");
    EXPECT_EQ(read(), "35901234123458");
    EXPECT_TRUE(Form2->Label1->text().contains(QStringLiteral("35901234123458")))
        << Form2->Label1->text().toStdString();
    EXPECT_TRUE(Form2->StatusText().contains(QStringLiteral(
        "indicatore 3: GTIN-14 35901234123458 dal GTIN-13 5901234123457, con una nuova cifra di "
        "controllo")))
        << Form2->StatusText().toStdString();
    Form2->Edit1->clear();
    EXPECT_EQ(read(), "05901234123457");
    EXPECT_TRUE(Form2->StatusText().startsWith(QStringLiteral("Leggibile: 05901234123457 ")))
        << Form2->StatusText().toStdString();
    // A GTIN-14 has its indicator already.
    Form2->Edit1->setText(QStringLiteral("1"));
  });
  // A GTIN-13 with a wrong check digit: its GTIN-14 is built from the first 12 digits and reads,
  // which the warning says; it is not "drawn as typed" and unreadable.
  Form1->Edit1->setText(QStringLiteral("5901234123458"));
  whileShown([&] {
    Form2->Edit1->setText(QStringLiteral("1"));
    EXPECT_EQ(read(), "15901234123454");
    Form2->ReadinessLine1->Clear();
    EXPECT_TRUE(Form2->StatusText().contains(QStringLiteral(
        "dovrebbe essere 7, non 8: il GTIN-14 \u00e8 calcolato dalle prime 12 cifre")))
        << Form2->StatusText().toStdString();
    EXPECT_FALSE(Form2->ReadinessLine1->toolTip().contains(QStringLiteral("non si legge")))
        << Form2->ReadinessLine1->toolTip().toStdString();
  });
  Form1->Edit1->setText(QStringLiteral("15400141288763"));
  whileShown([&] {
    EXPECT_TRUE(Form2->Picture().Empty());
    EXPECT_TRUE(Form2->StatusText().contains(QStringLiteral("ha gi\u00e0 il suo indicatore")))
        << Form2->StatusText().toStdString();
  });
  // An EAN-13 has no indicator: the field is off and the code drawn as typed.
  Form1->ComboBox1->setCurrentIndex(0);
  Form1->Edit1->setText(QStringLiteral("5901234123457"));
  whileShown([&] {
    EXPECT_FALSE(Form2->Edit1->isEnabled());
    EXPECT_EQ(codicebarre::testing::DecodeWithZxing(Form2->Picture()), "5901234123457");
  });
}

TEST_F(MainWindowTest, EnterInTheEntryBoxDrawsNothing) {
  Form1->activateWindow();
  Form1->Edit1->setFocus();
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    const PreviewSeen seen = RunWatchingPreview([&] { QTest::keyClick(Form1->Edit1, key); });
    EXPECT_FALSE(seen.opened) << key;
  }
}

// A focused button takes Return and keypad Enter as well as Space, as buttons do on the platform
// the program was designed for; the entry box still takes neither (above).
TEST_F(MainWindowTest, ReturnOrEnterOnAFocusedButtonPressesIt) {
  Form1->activateWindow();
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    Form1->BitBtn1->setFocus();
    const PreviewSeen seen = RunWatchingPreview([&] {
      const Qt::KeyboardModifiers modifiers =
          key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
      QTest::keyClick(Form1->BitBtn1, key, modifiers);
    });
    EXPECT_TRUE(seen.opened) << key;
    EXPECT_EQ(seen.code_caption, " Codice a Barre: 21000249 ") << key;
  }
  Form4->hide();
  Form1->BitBtn3->setFocus();
  QTest::keyClick(Form1->BitBtn3, Qt::Key_Return);
  EXPECT_TRUE(Form4->isVisible());
  // With a modifier Return is not a press: Ctrl+Return and Alt+Return stay free.
  Form4->hide();
  QTest::keyClick(Form1->BitBtn3, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(Form4->isVisible());
  // No button became the default on the way, so the entry box still presses nothing.
  for (QPushButton* button : {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3}) {
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
  }
}

// The focused button shows a frame dark enough to see on the blue strip: a dotted line inside
// its edge, in the buttons' text colour, that an unfocused button lacks.
TEST_F(MainWindowTest, TheFocusedButtonShowsADarkFrame) {
  Form1->activateWindow();
  auto darkOnTheFrame = [](QPushButton* button) {
    const QImage image = button->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 80;
    return dark;
  };
  for (QPushButton* button : {Form1->BitBtn1, Form1->BitBtn2, Form1->BitBtn3}) {
    Form1->Edit1->setFocus();
    const int unfocused = darkOnTheFrame(button);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    const int focused = darkOnTheFrame(button);
    // A dotted line around the caption: every other pixel of a frame 3 pixels inside the edge.
    EXPECT_GE(focused - unfocused, (button->width() + button->height()) * 2 / 3)
        << button->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, TypingAtStartReplacesTheExampleCode) {
  EXPECT_TRUE(Form1->Edit1->hasFocus());
  EXPECT_EQ(Form1->Edit1->selectedText(), "21000249");
  QTest::keyClicks(Form1->Edit1, "5901234123457");
  EXPECT_EQ(Form1->Edit1->text(), "5901234123457");
}

// Shrunk as far as it goes, the window stops at the size where nothing covers anything: the
// tiles, which follow the bottom edge, stay below the title, and every tile stays whole.
TEST_F(MainWindowTest, ShrunkTheWindowStopsWhereNothingOverlaps) {
  const QStringList backgrounds = {"JvGradient1", "JvGradient2"};
  EXPECT_EQ(codicebarre::testing::Overlaps(*Form1, backgrounds), "");
  const QSize minimum = Form1->minimumSize();
  EXPECT_LT(minimum.width(), 660);
  EXPECT_LT(minimum.height(), 415);
  for (const QSize size : {QSize(1, 1), QSize(300, 600), QSize(900, 200), minimum}) {
    Form1->resize(size);
    QApplication::processEvents();
    EXPECT_EQ(Form1->size(), size.expandedTo(minimum));
    EXPECT_EQ(codicebarre::testing::Overlaps(*Form1, backgrounds), "")
        << size.width() << " x " << size.height();
    for (ImageBox* tile : Form1->Image_Tile)
      EXPECT_GE(tile->y(), Form1->Label2->geometry().bottom() + 1);
  }
}

// A configured address opens in the browser; without one the information window opens instead
// of a dead link. The check follows the build's configuration (none by default).
class ClickOutcome {
 public:
  explicit ClickOutcome(const UrlCatcher& catcher) : catcher_(catcher) {}
  void Expect(std::u16string_view address, const std::function<void()>& click) {
    if (Form4) Form4->hide();
    const std::size_t before = catcher_.opened.size();
    click();
    if (address.empty()) {
      EXPECT_EQ(catcher_.opened.size(), before);
      ASSERT_NE(Form4, nullptr);
      EXPECT_TRUE(Form4->isVisible());
      EXPECT_FALSE(Form4->NuovoRichEdit->toPlainText().isEmpty());
    } else {
      ASSERT_EQ(catcher_.opened.size(), before + 1);
      EXPECT_EQ(catcher_.opened.back(), QUrl(Text(address)));
      EXPECT_TRUE(!Form4 || !Form4->isVisible());
    }
  }

 private:
  const UrlCatcher& catcher_;
};

TEST_F(MainWindowTest, EveryPictureOpensItsOwnAddressAndCarriesItsHint) {
  UrlCatcher catcher;
  ClickOutcome outcome(catcher);
  // The logo: a real click where it is topmost.
  auto [logo_at, logo_hit] = TopmostAt(Form1->Image1, {192, 82});
  ASSERT_EQ(logo_hit, Form1->Image1);
  outcome.Expect(publisher::kWebAddress, [] {
    QTest::mouseClick(Form1->Image1, Qt::LeftButton, {}, {192, 82});
  });
  EXPECT_EQ(Form1->Image1->toolTip(), QString::fromStdU16String(publisher::LogoHint()));
  EXPECT_TRUE(Form1->Image1->toolTip().contains(Text(publisher::kName)));
  EXPECT_EQ(Form1->Image1->cursor().shape(), Qt::PointingHandCursor);

  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    const auto& tile = publisher::kTiles[i];
    ImageBox* large = Form1->Image_Tile[i];
    ImageBox* small = Form1->Image_TileSmall[i];
    if (tile.url.empty() && tile.name == u"Etichette") {
      // Without an address of its own, "Etichette" prints the code typed: the print window,
      // modal over the main window.
      QTemporaryDir settings;
      QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
      Form1->Edit1->setText(" 5901234123457 ");
      bool seen = false;
      QTimer::singleShot(0, Form1, [&] {
        auto* print = dynamic_cast<codicebarre::TPrintForm*>(QApplication::activeModalWidget());
        ASSERT_NE(print, nullptr);
        seen = true;
        EXPECT_EQ(print->parentWidget(), Form1);
        EXPECT_EQ(print->CodeLabel->text(), "5901234123457");
        print->CloseButton->click();
      });
      if (Form4) Form4->hide();
      const std::size_t before = catcher.opened.size();
      QTest::mouseClick(large, Qt::LeftButton, {}, {48, 40});
      EXPECT_TRUE(seen);
      EXPECT_EQ(catcher.opened.size(), before);
      EXPECT_TRUE(!Form4 || !Form4->isVisible());
      EXPECT_FALSE(small->isVisible());
      continue;
    }
    if (tile.url.empty() && tile.name == u"Listino") {
      // Without an address of its own, "Listino" opens its menu; "Apri elenco…" asks for a
      // price list in the file dialog. No list opened yet: no recent one.
      QTemporaryDir settings;
      QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
      bool asked = false;
      QStringList items;
      QTimer::singleShot(0, Form1, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) items << a->text();
        QTimer::singleShot(0, Form1, [&] {
          auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
          ASSERT_NE(dialog, nullptr);
          asked = true;
          EXPECT_EQ(dialog->windowTitle(), "Apri elenco");
          EXPECT_TRUE(dialog->nameFilters().value(0).contains("*.xlsx"));
          dialog->reject();
        });
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(menu->actions().value(0)).center());
      });
      if (Form4) Form4->hide();
      const std::size_t before = catcher.opened.size();
      QTest::mouseClick(large, Qt::LeftButton, {}, {48, 40});
      EXPECT_EQ(items,
                (QStringList{"&Apri elenco…", "&Nuovi GTIN…", "Elenchi recenti", "(nessuno)"}));
      EXPECT_TRUE(asked);
      EXPECT_EQ(catcher.opened.size(), before);
      EXPECT_TRUE(!Form4 || !Form4->isVisible());
      continue;
    }
    outcome.Expect(tile.url, [&] { QTest::mouseClick(large, Qt::LeftButton, {}, {48, 40}); });
    if (tile.url.empty()) {
      // No address, no promise: neither the download badge nor another program's description.
      EXPECT_FALSE(small->isVisible());
      EXPECT_TRUE(large->toolTip().isEmpty());
      EXPECT_EQ(TopmostAt(small, {44, 22}).second, nullptr);
      continue;
    }
    const QString hint = QString::fromStdU16String(publisher::TileHint(tile));
    EXPECT_TRUE(small->isVisible());
    EXPECT_EQ(large->toolTip(), hint);
    EXPECT_EQ(small->toolTip(), hint);
    EXPECT_EQ(hint, Text(tile.name) + QStringLiteral(" - ") + Text(tile.description));

    // Where the two overlap the large picture lies on top; below that the small one shows.
    EXPECT_EQ(TopmostAt(small, {44, 5}).second, large);
    EXPECT_EQ(TopmostAt(small, {44, 22}).second, small);
    outcome.Expect(tile.url, [&] { QTest::mouseClick(small, Qt::LeftButton, {}, {44, 22}); });
  }

  // A press that ends outside the picture is no click.
  catcher.opened.clear();
  QTest::mousePress(Form1->Image1, Qt::LeftButton, {}, {10, 10});
  QTest::mouseRelease(Form1->Image1, Qt::LeftButton, {}, {-20, 10});
  EXPECT_TRUE(catcher.opened.empty());
}

// Renders only the picture control itself (no background), to see where its picture lands.
QImage PictureOnly(QWidget* control) {
  QImage image(control->size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  control->render(&image, {}, {}, QWidget::RenderFlags());
  return image;
}

// A list file dropped on the main window opens in the list window, its rows read.
TEST_F(MainWindowTest, AListDroppedOnTheWindowOpensTheListWindow) {
  QTemporaryDir folder;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
  const QString file = folder.filePath("listino.csv");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Codice;Nome\n5901234123457;Pasta\n12;Sale\n");
  }
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(file)});
  QDragEnterEvent enter({100, 100}, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(Form1, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop({100, 100}, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(Form1, &drop);
  bool seen = false;
  QTimer::singleShot(50, Form1, [&] {
    auto* list = dynamic_cast<codicebarre::TListForm*>(QApplication::activeModalWidget());
    ASSERT_NE(list, nullptr);
    seen = true;
    EXPECT_EQ(list->Table->rowCount(), 2);
    EXPECT_EQ(list->RefusedCount(), 1);
    list->CloseButton->click();
  });
  QTest::qWait(200);
  EXPECT_TRUE(seen);
}

// The "Listino" tile's menu lists the recent lists, newest first ("Elenchi recenti" in
// stampa.ini); one chosen opens in the list window.
TEST_F(MainWindowTest, TheListMenuOpensARecentList) {
  int listino = -1;
  for (std::size_t i = 0; i < publisher::kTiles.size(); ++i)
    if (publisher::kTiles[i].url.empty() && publisher::kTiles[i].name == u"Listino")
      listino = static_cast<int>(i);
  if (listino < 0) GTEST_SKIP() << "this publisher's tiles have no list tile";
  QTemporaryDir folder;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
  const QString older = folder.filePath("vecchio.csv"), newer = folder.filePath("listino.csv");
  for (const QString& file : {older, newer}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Codice;Nome\n5901234123457;Pasta\n4006381333931;Sale\n12;Pepe\n");
  }
  for (const QString& file : {older, newer}) {
    codicebarre::TListForm form;
    ASSERT_TRUE(form.Open(file));
  }
  QStringList items;
  bool seen = false;
  QTimer::singleShot(0, Form1, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions()) items << a->text();
    QTimer::singleShot(50, Form1, [&] {
      auto* list = dynamic_cast<codicebarre::TListForm*>(QApplication::activeModalWidget());
      ASSERT_NE(list, nullptr);
      seen = true;
      EXPECT_EQ(list->File(), older);
      EXPECT_EQ(list->Table->rowCount(), 3);
      EXPECT_EQ(list->RefusedCount(), 1);
      list->CloseButton->click();
    });
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(menu->actions().value(4)).center());
  });
  if (Form4) Form4->hide();
  QTest::mouseClick(Form1->Image_Tile[static_cast<std::size_t>(listino)], Qt::LeftButton, {},
                    {48, 40});
  EXPECT_EQ(items, (QStringList{"&Apri elenco…", "&Nuovi GTIN…", "Elenchi recenti",
                                "&1 listino.csv", "&2 vecchio.csv"}));
  EXPECT_TRUE(seen);
  // Opened again, it is the newest.
  EXPECT_EQ(codicebarre::TListForm::RecentLists().value(0), QFileInfo(older).absoluteFilePath());
}

TEST_F(MainWindowTest, HoverStretchesTheLargePictureOnlyAndLeavingRestoresIt) {
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    ImageBox* large = Form1->Image_Tile[i];
    ImageBox* small = Form1->Image_TileSmall[i];
    const QImage small_before = PictureOnly(small);
    const int middle = large->width() / 2;
    // At rest the picture is centred at its own size: the control's top rows are empty.
    EXPECT_EQ(qAlpha(PictureOnly(large).pixel(middle, 3)), 0);

    QTest::mouseMove(large, {middle, 50});
    QTest::qWait(20);
    if (!large->stretch()) {  // no synthetic enter on this platform: deliver it directly
      QEnterEvent enter(QPointF(middle, 50), QPointF(middle, 50), QPointF(middle, 50));
      QApplication::sendEvent(large, &enter);
    }
    EXPECT_TRUE(large->stretch());
    EXPECT_EQ(large->pictureRect(), large->rect());
    EXPECT_EQ(qAlpha(PictureOnly(large).pixel(middle, 3)), 255);
    EXPECT_EQ(PictureOnly(small), small_before);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(large, &leave);
    EXPECT_FALSE(large->stretch());
    EXPECT_EQ(qAlpha(PictureOnly(large).pixel(middle, 3)), 0);

    // Entering the small picture changes nothing.
    QEnterEvent enter_small(QPointF(44, 22), QPointF(44, 22), QPointF(44, 22));
    QApplication::sendEvent(small, &enter_small);
    EXPECT_FALSE(small->stretch());
    EXPECT_FALSE(large->stretch());
    EXPECT_EQ(PictureOnly(small), small_before);
  }
}

TEST_F(MainWindowTest, InfoOpensTheInformationWindowBesideTheMainWindow) {
  QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);
  EXPECT_TRUE(Form4->isVisible());
  EXPECT_EQ(Form4->windowModality(), Qt::NonModal);
  EXPECT_TRUE(Form1->isVisible());
}

// Every text of the three windows is measured with the built-in face, whatever this machine has
// installed: the design's "Arial" and "MS Sans Serif" alike, bold and italic included.
TEST_F(MainWindowTest, EveryTextOfTheThreeWindowsUsesTheBuiltInFace) {
  const QString builtIn = codicebarre::EmbeddedSansFamily();
  int checked = 0;
  for (QWidget* window : std::initializer_list<QWidget*>{Form1, Form2, Form4}) {
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (const QWidget* widget : widgets) {
      const QFontInfo face(widget->font());
      EXPECT_EQ(face.family(), builtIn) << widget->objectName().toStdString();
      EXPECT_EQ(face.bold(), widget->font().bold()) << widget->objectName().toStdString();
      EXPECT_EQ(face.italic(), widget->font().italic()) << widget->objectName().toStdString();
      ++checked;
    }
  }
  EXPECT_GT(checked, 30);
  EXPECT_TRUE(Form1->Label2->font().bold() && Form1->Label2->font().italic());

  // The information document names "Arial" for its text: where the machine has no Arial (this
  // one's fonts are not the test's to choose), the built-in face stands in.
  codicebarre::ShowInfo();
  const bool machineHasArial = QFontDatabase::families().contains(QStringLiteral("Arial"));
  int fragments = 0;
  const QTextDocument* document = Form4->NuovoRichEdit->document();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QFont font = it.fragment().charFormat().font();
      if (!font.families().contains(QStringLiteral("Arial"))) continue;
      const QString family = QFontInfo(font).family();
      EXPECT_TRUE(family == builtIn || (machineHasArial && family == "Arial"))
          << family.toStdString() << ": " << it.fragment().text().toStdString();
      ++fragments;
    }
  }
  EXPECT_GT(fragments, 10);
}

// Qt's own texts (the save dialog, context menus, standard buttons) are Italian whatever the
// desktop's language; the test runs under any locale.
TEST(QtTexts, AreItalianOnceTheApplicationIsPrepared) {
  ASSERT_TRUE(codicebarre::PrepareApplication(*qApp));
  auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };

  QFileDialog dialog(nullptr, QStringLiteral("Nome file su cui salvare"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.show();
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  QStringList texts;
  for (QAbstractButton* button : buttons->buttons()) texts << plain(button->text());
  EXPECT_TRUE(texts.contains(QStringLiteral("Salva"))) << texts.join(',').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Annulla"))) << texts.join(',').toStdString();
  auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
  ASSERT_NE(lookIn, nullptr);
  EXPECT_NE(plain(lookIn->text()), QStringLiteral("Look in:"));
  dialog.reject();

  QLineEdit edit;
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList actions;
  for (QAction* action : menu->actions()) actions << plain(action->text()).section('\t', 0, 0);
  EXPECT_TRUE(actions.contains(QStringLiteral("Copia"))) << actions.join(',').toStdString();
  EXPECT_TRUE(actions.contains(QStringLiteral("Incolla"))) << actions.join(',').toStdString();

  QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(plain(box.button(QMessageBox::Yes)->text()), QStringLiteral("S\u00ec"));
  EXPECT_EQ(plain(box.button(QMessageBox::No)->text()), QStringLiteral("No"));

  // The question before "Salva" replaces a file is Qt's own, in Italian.
  EXPECT_EQ(QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg("a.bmp"),
            QStringLiteral("a.bmp esiste gi\u00e0.\nVuoi sostituirlo?"));
  // The save dialog's type column, which Qt's catalogue leaves in English, and its headers.
  const QFileInfo folder(QDir::tempPath());
#ifdef _WIN32
  EXPECT_EQ(QAbstractFileIconProvider().type(folder), QStringLiteral("Cartella di file"));
#else
  EXPECT_EQ(QAbstractFileIconProvider().type(folder), QStringLiteral("Cartella"));
#endif
  QFileSystemModel files;
  EXPECT_EQ(files.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Dimensione"));
  EXPECT_EQ(files.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Tipo"));
}

// "Stampa…" of the print window asks for the printer in Qt's own print dialog, in Italian.
TEST(QtTexts, ThePrintWindowsPrintDialogIsItalian) {
  ASSERT_TRUE(codicebarre::PrepareApplication(*qApp));
  QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  codicebarre::TPrintForm form;
  form.SetCode(u"5901234123457");
  form.show();
  QStringList texts;
  bool asked = false;
  QTimer::singleShot(0, &form, [&] {
    auto* dialog = dynamic_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    asked = true;
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
      if (button->isVisible()) texts << QString(button->text()).remove('&');
    dialog->reject();
  });
  QTest::mouseClick(form.PrintButton, Qt::LeftButton);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(texts.contains(QStringLiteral("Stampa"))) << texts.join(',').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Annulla"))) << texts.join(',').toStdString();
  EXPECT_FALSE(texts.contains(QStringLiteral("Print"))) << texts.join(',').toStdString();
  // Cancelled: nothing printed, no message.
  EXPECT_EQ(form.findChild<QMessageBox*>(codicebarre::TPrintForm::kErrorBox), nullptr);
}

// Notes that the watched window was hidden.
class HideWatcher : public QObject {
 public:
  bool hidden = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) hidden = true;
    return QObject::eventFilter(watched, event);
  }
};

// The full start-up path: the event loop runs until the main window closes, also with the
// information window open, and the information window closes with it.
class ProgramLifetimeTest : public ::testing::TestWithParam<bool> {};

TEST_P(ProgramLifetimeTest, ClosingTheMainWindowEndsTheProgram) {
  const bool through_button = GetParam();
  codicebarre::CreateWindows();
  bool info_was_open = false;
  HideWatcher info_hidden;
  bool timed_out = false;
  QPointer<TForm4> info = Form4;

  QTimer::singleShot(100, [&] {
    QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);  // "Info"
    info_was_open = Form4->isVisible();
    Form4->installEventFilter(&info_hidden);
    if (through_button)
      QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);  // "Chiudi"
    else
      Form1->close();  // what the frame's close box does
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    timed_out = true;
    QCoreApplication::exit(99);
  });
  guard.start(15000);

  const int code = codicebarre::RunProgram();
  EXPECT_FALSE(timed_out);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(info_was_open);
  EXPECT_TRUE(info_hidden.hidden);
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(Form4, nullptr);
  EXPECT_TRUE(info.isNull());
}

INSTANTIATE_TEST_SUITE_P(ChiudiAndCloseBox, ProgramLifetimeTest, ::testing::Bool());

}  // namespace

#include "form1_test.moc"
