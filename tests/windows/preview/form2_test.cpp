// The preview window driven through its real widgets while it is shown modally.
#include "windows/preview/form2.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/screen.h"
#include "engine/symbol.h"
#include "file_size_limit_posix.h"
#include "tests/support/command.h"
#include "tests/support/decode.h"
#include "tests/support/vector_readback.h"
#include "tests/windows/widget_layout.h"
#include "windows/controls/bitmap_image.h"
#include "windows/controls/embedded_fonts.h"
#include "windows/controls/spin_edit.h"
#include "windows/info/form4.h"
#include "windows/preview/readiness_line.h"
#include "windows/print/print_form.h"
#include "windows/resources/publisher.h"

// Readable failure messages.
void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace {

using codicebarre::Form2;
using codicebarre::ShowBarcode;
using codicebarre::TForm2;
using codicebarre::ToQImage;
using codicebarre::TSpinEdit;
using codicebarre::gfx::Bitmap;
namespace support = codicebarre::testing;
namespace publisher = codicebarre::publisher;

// What the engine draws on its own for the same input.
codicebarre::RenderedPicture Draw(const QString& code, int height, int width) {
  codicebarre::SymbolSettings settings;
  settings.BarHeight = height;
  settings.ModuleWidth = width;
  codicebarre::Result<codicebarre::RenderedPicture> drawn =
      codicebarre::RedrawBarcode(settings, code.toStdU16String());
  return drawn ? std::move(*drawn) : codicebarre::RenderedPicture{};
}

QString RefusalMessage(const QString& code, int height, int width) {
  codicebarre::SymbolSettings settings;
  settings.BarHeight = height;
  settings.ModuleWidth = width;
  const codicebarre::Result<codicebarre::ImageSize> size = codicebarre::ScreenImageSize(
      settings, codicebarre::DrawnSymbol(codicebarre::SymbologyOf(code.toStdU16String()), {}));
  return size ? QString() : QString::fromStdString(size.error().message());
}

QByteArray Contents(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

void Clear(TSpinEdit* spin) {
  spin->findChild<QLineEdit*>()->selectAll();
  QTest::keyClick(spin, Qt::Key_Delete);
}

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    codicebarre::BarHeight = 50;
    codicebarre::ModuleWidth = 0.3;
    codicebarre::CurrentCode.clear();
    main_ = std::make_unique<QWidget>();
    main_->resize(300, 200);
    main_->show();
    Form2 = new TForm2(main_.get());
  }
  void TearDown() override {
    main_.reset();  // takes the preview with it
    Form2 = nullptr;
    delete codicebarre::Form4;
    codicebarre::Form4 = nullptr;
  }

  // Shows the code as the main window does; act runs while the preview is up, then "Chiudi"
  // closes it. A failed assertion inside act still closes the window.
  void WhileShown(const QString& code, const std::function<void()>& act) {
    bool ran = false;
    QTimer::singleShot(0, Form2, [&] {
      ran = true;
      EXPECT_TRUE(Form2->isVisible());
      act();
      Form2->BitBtn1->click();
    });
    ShowBarcode(code);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(Form2->isVisible());
  }

  // The picture, the size caption and the pixels on screen are what the engine draws.
  static void ExpectShows(const QString& code, int height, int width) {
    const codicebarre::RenderedPicture want = Draw(code, height, width);
    ASSERT_FALSE(want.Picture.Empty());
    EXPECT_TRUE(Form2->Picture() == want.Picture) << height << " x " << width;
    EXPECT_EQ(Form2->Label4->text(), QString::fromStdU16String(want.Caption));
    const QImage onScreen = Form2->Image1->grab().toImage().convertToFormat(QImage::Format_RGB888);
    EXPECT_TRUE(onScreen == ToQImage(want.Picture)) << height << " x " << width;
  }

  // The picture of no code: an empty white area, no size, nothing to save or copy.
  static void ExpectCleared() {
    EXPECT_TRUE(Form2->Picture().Empty());
    EXPECT_TRUE(Form2->Image1->Picture().isNull());
    EXPECT_EQ(Form2->Label4->text(), "Dimensioni:");
    EXPECT_FALSE(Form2->BitBtn2->isEnabled());
    EXPECT_FALSE(Form2->BitBtn5->isEnabled());
    EXPECT_FALSE(Form2->BitBtn4->isEnabled());
    const QImage area = Form2->ScrollBox1->viewport()->grab().toImage();
    EXPECT_EQ(area.pixelColor(area.width() / 2, area.height() / 2), QColor(Qt::white));
    EXPECT_EQ(area.pixelColor(2, 2), QColor(Qt::white));
  }

  std::unique_ptr<QWidget> main_;
};

TEST_F(PreviewTest, FirstPreviewDrawsAtTheDesignSizesAndMatchesTheEngine) {
  WhileShown("21000249", [&] {
    EXPECT_EQ(Form2->windowModality(), Qt::WindowModal);
    EXPECT_EQ(Form2->SpinEdit1->Text(), "240");
    EXPECT_EQ(Form2->SpinEdit2->Text(), "6");
    EXPECT_EQ(Form2->Label4->text(), "Dimensioni: 434x252");
    EXPECT_EQ(Form2->Label1->text(), " Codice a Barre: 21000249 ");
    ExpectShows("21000249", 240, 6);
    EXPECT_EQ(Form2->Image1->size(), QSize(434, 252));
    const auto decoded = support::DecodeWithZxing(Form2->Picture());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(support::SameNumber(*decoded, "21000249")) << *decoded;
  });
  EXPECT_EQ(codicebarre::CurrentCode, u"21000249");
  EXPECT_EQ(codicebarre::BarHeight, 240);
  EXPECT_EQ(codicebarre::ModuleWidth, 6.0);
}

TEST_F(PreviewTest, WindowLayoutFontsAndTabOrder) {
  WhileShown("21000249", [&] {
    // What it draws, then the publisher.
    EXPECT_EQ(Form2->windowTitle(), "Anteprima: EAN-8 21000249 - " +
                                        QString::fromStdU16String(publisher::WindowCaption()));
    // 76 pixels wider than the original 711: "Stampa…" (75 wide, one of spacing) after "Salva";
    // the controls keep their places from the left, "Info" and "Chiudi" move right by that much.
    // 22 taller than the original 499: the grade line under the read-back's; 32 more: the
    // "Misura" strip above the picture.
    EXPECT_EQ(Form2->size(), QSize(787, 553));
    EXPECT_EQ(Form2->Panel2->geometry(), QRect(0, 0, 787, 32));
    EXPECT_EQ(Form2->Panel1->geometry(), QRect(0, 493, 787, 60));
    // The line on whether the picture scans sits between the picture and the strip.
    EXPECT_EQ(Form2->ScrollBox1->geometry(), QRect(0, 32, 787, 417));
    EXPECT_EQ(Form2->ReadinessLine1->geometry(), QRect(0, 449, 787, 22));
    EXPECT_EQ(Form2->GradeLine1->geometry(), QRect(0, 471, 787, 22));
    EXPECT_EQ(Form2->ScrollBox1->viewport()->palette().color(QPalette::Window), QColor(Qt::white));
    const struct {
      QWidget* control;
      QRect where;
    } layout[] = {
        {Form2->SpinEdit1, {208, 21, 74, 26}}, {Form2->SpinEdit2, {288, 21, 65, 26}},
        {Form2->BitBtn4, {398, 21, 75, 25}},   {Form2->BitBtn2, {474, 21, 75, 25}},
        {Form2->BitBtn5, {550, 21, 75, 25}},   {Form2->BitBtn3, {626, 21, 75, 25}},
        {Form2->BitBtn1, {702, 21, 75, 25}},
    };
    for (const auto& c : layout)
      EXPECT_EQ(c.control->geometry(), c.where) << c.control->objectName().toStdString();
    EXPECT_EQ(Form2->Label1->pos(), QPoint(16, 11));
    EXPECT_EQ(Form2->Label4->pos(), QPoint(16, 35));
    EXPECT_EQ(Form2->Label2->pos(), QPoint(208, 4));
    EXPECT_EQ(Form2->Label3->pos(), QPoint(288, 4));
    // Each with its letter (Alt+A, Alt+E, Alt+C, Alt+S, Alt+T, Alt+I, Alt+H).
    EXPECT_EQ(Form2->Label2->text(), "&Altezza");
    EXPECT_EQ(Form2->Label3->text(), "Sp&essore");
    EXPECT_EQ(Form2->Label2->buddy(), Form2->SpinEdit1);
    EXPECT_EQ(Form2->Label3->buddy(), Form2->SpinEdit2);
    EXPECT_EQ(Form2->BitBtn4->text(), "&Copia");
    EXPECT_EQ(Form2->BitBtn2->text(), "&Salva");
    EXPECT_EQ(Form2->BitBtn5->text(), QString::fromUtf8("S&tampa…"));
    EXPECT_EQ(Form2->BitBtn3->text(), "&Info");
    EXPECT_EQ(Form2->BitBtn1->text(), "C&hiudi");
    for (auto* button :
         {Form2->BitBtn1, Form2->BitBtn2, Form2->BitBtn3, Form2->BitBtn4, Form2->BitBtn5})
      EXPECT_FALSE(button->icon().isNull()) << button->text().toStdString();
    for (auto* spin : {Form2->SpinEdit1, Form2->SpinEdit2}) {
      EXPECT_EQ(spin->toolTip(), "in pixel");
      EXPECT_TRUE(spin->font().bold());
      EXPECT_EQ(spin->font().pixelSize(), 13);
      EXPECT_EQ(spin->palette().color(QPalette::Text), QColor(0, 0, 128));
    }
    EXPECT_EQ(Form2->Label4->palette().color(QPalette::WindowText), QColor(Qt::blue));

    // The buttons follow the right edge; the spin edits stay.
    Form2->resize(887, 599);
    QApplication::processEvents();
    EXPECT_EQ(Form2->BitBtn1->geometry(), QRect(802, 21, 75, 25));
    EXPECT_EQ(Form2->BitBtn4->geometry(), QRect(498, 21, 75, 25));
    EXPECT_EQ(Form2->SpinEdit1->geometry(), QRect(208, 21, 74, 26));
    Form2->resize(787, 553);

    const QWidget* order[] = {Form2->BitBtn1,   Form2->BitBtn2, Form2->BitBtn5, Form2->SpinEdit1,
                              Form2->SpinEdit2, Form2->BitBtn3, Form2->BitBtn4};
    Form2->BitBtn1->setFocus();
    for (std::size_t i = 1; i < std::size(order); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      const QWidget* now = QApplication::focusWidget();
      EXPECT_TRUE(now == order[i] || order[i]->isAncestorOf(now))
          << i << ": " << (now ? now->objectName().toStdString() : "none");
    }
  });
}

// The caption shows the code as drawn: blanks around it are removed, and the status line says so.
TEST_F(PreviewTest, CodeCaptionShowsTheCodeAsDrawn) {
  for (const QString code : {"21000249", "  4006381333931 ", "036000291452"}) {
    const QString drawn = code.trimmed();
    WhileShown(code, [&] {
      EXPECT_EQ(Form2->Label1->text(), " Codice a Barre: " + drawn + " ");
      ExpectShows(drawn, 240, 6);
      EXPECT_EQ(Form2->StatusText().startsWith("Spazi tolti"), drawn != code);
    });
    EXPECT_EQ(codicebarre::CurrentCode, drawn.toStdU16String());
  }
}

// The caption is measured with the built-in face, never with whatever sans serif a machine has
// (a wider one took digits out of every 13-digit code): its face is the built-in file itself, and
// its width is that face's advances, so it is the same with and without fonts installed.
TEST_F(PreviewTest, TheCaptionOfAThirteenDigitCodeIsWholeInTheBuiltInFace) {
  WhileShown("4006381333931", [&] {
    const QString caption = Form2->Label1->text();
    EXPECT_EQ(caption, " Codice a Barre: 4006381333931 ");
    EXPECT_TRUE(Form2->Label1->toolTip().isEmpty());
    EXPECT_LT(Form2->Label1->geometry().right(), Form2->Label2->x());

    const QFont font = Form2->Label1->font();
    EXPECT_EQ(QFontInfo(font).family(), codicebarre::EmbeddedSansFamily());
    EXPECT_EQ(QFontInfo(font).pixelSize(), 11);
    EXPECT_FALSE(QFontInfo(font).bold());
    // The face Qt really draws with, byte for byte the built-in one: the header table holds the
    // face's revision, check sum and dates, which no other font shares.
    const QRawFont drawn = QRawFont::fromFont(font);
    const QRawFont builtIn(codicebarre::EmbeddedSansFace(false, false), 11);
    ASSERT_TRUE(drawn.isValid());
    ASSERT_TRUE(builtIn.isValid());
    EXPECT_EQ(drawn.fontTable("head"), builtIn.fontTable("head"));
    EXPECT_EQ(drawn.familyName(), builtIn.familyName());

    qreal advances = 0;
    const QList<quint32> glyphs = builtIn.glyphIndexesForString(caption);
    for (const QPointF& advance : builtIn.advancesForGlyphIndexes(glyphs)) advances += advance.x();
    EXPECT_EQ(QFontMetrics(font).horizontalAdvance(caption), qRound(advances));
  });
}

TEST_F(PreviewTest, TypingTheHeightDrawsOnlyDrawableValues) {
  WhileShown("21000249", [&] {
    TSpinEdit* height = Form2->SpinEdit1;
    height->SetValue(100);
    ExpectShows("21000249", 100, 6);
    const Bitmap at100 = Form2->Picture();

    height->setFocus();
    Clear(height);
    EXPECT_EQ(height->Text(), "");
    EXPECT_TRUE(Form2->Picture() == at100);
    EXPECT_EQ(Form2->Label4->text(), "Dimensioni: 434x112");
    for (const char* step : {"2", "4"}) {
      QTest::keyClicks(height, step);
      EXPECT_TRUE(Form2->Picture() == at100) << height->Text().toStdString();
      EXPECT_EQ(Form2->Label4->text(), "Dimensioni: 434x112");
    }
    QTest::keyClicks(height, "0");
    EXPECT_EQ(codicebarre::BarHeight, 240);
    ExpectShows("21000249", 240, 6);
  });
}

TEST_F(PreviewTest, ModuleWidthZeroOrNegativeKeepsThePicture) {
  WhileShown("21000249", [&] {
    const Bitmap first = Form2->Picture();
    TSpinEdit* width = Form2->SpinEdit2;
    width->SetValue(0);
    EXPECT_TRUE(Form2->Picture() == first);
    width->setFocus();
    Clear(width);
    QTest::keyClicks(width, "-3");
    EXPECT_EQ(width->Value(), -3);
    EXPECT_EQ(codicebarre::ModuleWidth, -3.0);
    EXPECT_TRUE(Form2->Picture() == first);
    EXPECT_EQ(Form2->Label4->text(), "Dimensioni: 434x252");
    width->SetValue(1);
    ExpectShows("21000249", 240, 1);
    EXPECT_EQ(Form2->Label4->text(), "Dimensioni: 99x252");
  });
}

TEST_F(PreviewTest, ArrowsStepByTenAndOneWithoutBoundsAndRedrawEachStep) {
  WhileShown("4006381333931", [&] {
    Form2->SpinEdit1->setFocus();
    QTest::keyClick(Form2->SpinEdit1, Qt::Key_Up);
    EXPECT_EQ(Form2->SpinEdit1->Text(), "250");
    ExpectShows("4006381333931", 250, 6);
    QTest::keyClick(Form2->SpinEdit1, Qt::Key_Down);
    QTest::keyClick(Form2->SpinEdit1, Qt::Key_Down);
    ExpectShows("4006381333931", 230, 6);

    Form2->SpinEdit2->setFocus();
    for (int i = 0; i < 7; ++i) QTest::keyClick(Form2->SpinEdit2, Qt::Key_Down);
    EXPECT_EQ(Form2->SpinEdit2->Text(), "-1");
    ExpectShows("4006381333931", 230, 1);  // the last drawable step; 0 and -1 drew nothing
    Form2->SpinEdit1->SetValue(240);
    ExpectShows("4006381333931", 230, 1);
    QTest::keyClick(Form2->SpinEdit2, Qt::Key_Up);
    QTest::keyClick(Form2->SpinEdit2, Qt::Key_Up);
    ExpectShows("4006381333931", 240, 1);

    Form2->SpinEdit1->SetValue(20);
    QTest::keyClick(Form2->SpinEdit1, Qt::Key_Down);
    QTest::keyClick(Form2->SpinEdit1, Qt::Key_Down);
    QTest::keyClick(Form2->SpinEdit1, Qt::Key_Down);
    EXPECT_EQ(Form2->SpinEdit1->Value(), -10);
  });
}

TEST_F(PreviewTest, SizesAndPictureCarryOverToTheNextCode) {
  WhileShown("21000249", [&] { Form2->SpinEdit1->SetValue(100); });
  EXPECT_EQ(Form2->Label4->text(), "Dimensioni: 434x112");
  WhileShown("4006381333931", [&] {
    EXPECT_EQ(Form2->SpinEdit1->Text(), "100");
    ExpectShows("4006381333931", 100, 6);
    EXPECT_EQ(Form2->Label4->text(), "Dimensioni: 644x112");
  });
  // Closing only hid the window: what it showed is still there.
  EXPECT_EQ(Form2->Label4->text(), "Dimensioni: 644x112");
  EXPECT_TRUE(Form2->Picture() == Draw("4006381333931", 100, 6).Picture);
}

TEST_F(PreviewTest, TheCloseBoxEscapeAndAltHEndTheShowing) {
  const std::function<void()> closers[] = {
      [] { Form2->close(); },
      [] { QTest::keyClick(Form2->SpinEdit1->findChild<QLineEdit*>(), Qt::Key_Escape); },
      [] { QTest::keyClick(Form2, Qt::Key_Escape); },
      [] { QTest::keyClick(Form2, Qt::Key_H, Qt::AltModifier); },
  };
  for (const auto& close : closers) {
    bool ran = false;
    QTimer::singleShot(0, Form2, [&] {
      ran = true;
      close();
    });
    ShowBarcode("21000249");
    EXPECT_TRUE(ran);
    EXPECT_FALSE(Form2->isVisible());
  }
}

// Return and keypad Enter press the focused button; in a spin edit they press nothing.
TEST_F(PreviewTest, ReturnOrEnterOnAFocusedButtonPressesIt) {
  int asked = 0;
  Form2->ChooseSaveName = [&](QWidget*, const QString&) {
    ++asked;
    return QString();
  };
  WhileShown("21000249", [&] {
    int presses = 0;
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                         std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
      QTest::keyClick(Form2->SpinEdit1->findChild<QLineEdit*>(), key, modifiers);
      EXPECT_EQ(asked, presses) << key;
      Form2->BitBtn2->setFocus();
      QTest::keyClick(Form2->BitBtn2, key, modifiers);
      EXPECT_EQ(asked, ++presses) << key;
    }
    EXPECT_TRUE(Form2->isVisible());
    // "Info" from the keyboard opens the information window beside the preview.
    Form2->BitBtn3->setFocus();
    QTest::keyClick(Form2->BitBtn3, Qt::Key_Return);
    ASSERT_NE(codicebarre::Form4, nullptr);
    EXPECT_TRUE(codicebarre::Form4->isVisible());
    codicebarre::Form4->hide();
    // Alt+S is "Salva", Alt+A the height.
    Form2->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form2));
    QTest::keyClick(Form2, Qt::Key_S, Qt::AltModifier);
    // A button's letter clicks it as a short animation, as the mouse would.
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked == presses + 1; }, 2000));
    QTest::keyClick(Form2, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(Form2->SpinEdit1->hasFocus());
    EXPECT_TRUE(Form2->isVisible());
  });
  // "Chiudi" from the keyboard ends the showing.
  bool ran = false;
  QTimer::singleShot(0, Form2, [&] {
    ran = true;
    Form2->BitBtn1->setFocus();
    QTest::keyClick(Form2->BitBtn1, Qt::Key_Return);
  });
  ShowBarcode("21000249");
  EXPECT_TRUE(ran);
  EXPECT_FALSE(Form2->isVisible());
}

// Shrunk as far as it goes, the window keeps the buttons and the hint on the right clear of
// "Altezza" and "Spessore", and keeps some picture area.
TEST_F(PreviewTest, ShrunkTheWindowStopsWhereNothingOverlaps) {
  WhileShown("5901234123458", [&] {  // with the check-digit warning on the status line
    EXPECT_TRUE(Form2->ReadinessLine1->isVisible());
    EXPECT_EQ(support::Overlaps(*Form2), "");
    const QSize minimum = Form2->minimumSize();
    EXPECT_LT(minimum.width(), 787);
    EXPECT_LT(minimum.height(), 521);
    for (const QSize size : {QSize(1, 1), QSize(300, 700), QSize(900, 100), minimum}) {
      Form2->resize(size);
      QApplication::processEvents();
      EXPECT_EQ(Form2->size(), size.expandedTo(minimum));
      EXPECT_EQ(support::Overlaps(*Form2), "") << size.width() << " x " << size.height();
      EXPECT_GT(Form2->BitBtn4->x(), Form2->SpinEdit2->geometry().right());
      EXPECT_GE(Form2->ScrollBox1->viewport()->height(), 60);
    }
    Form2->resize(787, 553);
  });
}

TEST_F(PreviewTest, WithoutAMainWindowThePreviewIsApplicationModal) {
  main_.reset();
  Form2 = new TForm2;
  std::unique_ptr<TForm2> owner(Form2);
  WhileShown("21000249", [&] { EXPECT_EQ(Form2->windowModality(), Qt::ApplicationModal); });
}

TEST_F(PreviewTest, InfoOpensTheInformationWindowBesideTheModalPreview) {
  WhileShown("21000249", [&] {
    Form2->BitBtn3->click();
    ASSERT_NE(codicebarre::Form4, nullptr);
    EXPECT_TRUE(codicebarre::Form4->isVisible());
    EXPECT_FALSE(codicebarre::Form4->NuovoRichEdit->toPlainText().isEmpty());
    // Not a child of the main window, so the window-modal preview does not block it.
    EXPECT_EQ(codicebarre::Form4->parentWidget(), nullptr);
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), Form2);
    EXPECT_EQ(Form2->windowModality(), Qt::WindowModal);
    codicebarre::Form4->close();
  });
}

// The grade line under the read-back's, through its printer choice: the screen layout's 16-pixel
// margins are no GS1 light margins, and the line says so whatever the printer, each printer's
// figures in the tooltip. (A good and a failing printer: the print window's test.)
TEST_F(PreviewTest, TheGradeLineFollowsThePrinterChosen) {
  WhileShown("5901234123457", [&] {
    ASSERT_TRUE(Form2->GradeLine1->isVisible());
    QComboBox* printer = Form2->GradeLine1->PrinterCombo;
    for (int i = 0; i < printer->count(); ++i) {
      printer->setCurrentIndex(i);
      EXPECT_EQ(Form2->GradeLine1->Text().toStdString(),
                "Grado previsto F (0,0) /06/670 · limitato da: decodifica (margini chiari sotto "
                "il minimo GS1)");
      EXPECT_NE(Form2->GradeLine1->toolTip().indexOf(printer->currentText()), -1);
    }
  });
}

// "Stampa…" opens the print window, modal over the preview, with the code shown (blanks
// removed), in the print layout whatever the preview's pixel sizes.
TEST_F(PreviewTest, StampaOpensThePrintWindowWithTheCodeShown) {
  QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  WhileShown(" 5901234123457 ", [&] {
    ASSERT_TRUE(Form2->BitBtn5->isEnabled());
    bool seen = false;
    QTimer::singleShot(0, Form2, [&] {
      auto* print = dynamic_cast<codicebarre::TPrintForm*>(QApplication::activeModalWidget());
      ASSERT_NE(print, nullptr);
      seen = true;
      EXPECT_EQ(print->parentWidget(), Form2);
      EXPECT_EQ(print->windowTitle(), "Stampa etichette");
      EXPECT_EQ(print->CodeLabel->text(), "5901234123457");
      EXPECT_TRUE(print->AchievedLabel->text().startsWith("EAN-13 su etichette di"))
          << print->AchievedLabel->text().toStdString();
      EXPECT_TRUE(print->PrintButton->isEnabled());
      print->CloseButton->click();
    });
    QTest::mouseClick(Form2->BitBtn5, Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(Form2->isVisible());
  });
}

class SaveTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    ASSERT_TRUE(folder.isValid());
    Form2->ChooseSaveName = [this](QWidget*, const QString& previous) {
      previousNames.push_back(previous);
      return answer;
    };
    // The question before a file is replaced, answered as the test says (yes unless told).
    replaceWatch.setInterval(10);
    QObject::connect(&replaceWatch, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || box->objectName() != TForm2::kReplaceBox) return;
      replaceQuestions.append(box->text());
      EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
      box->button(replaceAnswer)->click();
    });
    replaceWatch.start();
  }
  void Save(const QString& name) {
    answer = name;
    Form2->BitBtn2->click();
  }
  QMessageBox* ErrorBox() { return Form2->findChild<QMessageBox*>(TForm2::kSaveErrorBox); }
  // The error box is up and names the file; dismisses it.
  void ExpectSaveError(const QString& file, const QString& reason = {}) {
    QMessageBox* box = ErrorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(file)) || box->text().contains(file))
        << box->text().toStdString();
    if (!reason.isEmpty()) {
      EXPECT_TRUE(box->text().contains(reason)) << box->text().toStdString();
    }
    box->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(Form2->isVisible());
  }
  QTimer replaceWatch;
  QMessageBox::StandardButton replaceAnswer = QMessageBox::Yes;
  QStringList replaceQuestions;
  QString Path(const QString& name) const { return folder.filePath(name); }

  QTemporaryDir folder;
  QString answer;
  QStringList previousNames;
};

TEST_F(SaveTest, SavesABmpThatReadersDecodeUnderTheForcedName) {
  WhileShown("4006381333931", [&] {
    Save(Path("codice"));
    ASSERT_TRUE(QFile::exists(Path("codice.bmp")));
    const auto read = support::ReadImageWithStb(Path("codice.bmp").toStdString());
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(*read == Form2->Picture());
    const auto decoded = support::DecodeWithZxing(*read);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(support::SameNumber(*decoded, "4006381333931")) << *decoded;

    // Another extension, not one of a format offered, keeps its name and still gets a BMP.
    Save(Path("codice.img"));
    EXPECT_TRUE(Contents(Path("codice.img")).startsWith("BM"));
    const auto img = support::ReadImageWithStb(Path("codice.img").toStdString());
    ASSERT_TRUE(img.has_value());
    EXPECT_TRUE(*img == Form2->Picture());

    // An existing file is replaced once the user agrees.
    Form2->SpinEdit1->SetValue(100);
    Save(Path("codice"));
    EXPECT_EQ(replaceQuestions.size(), 1);
    const auto replaced = support::ReadImageWithStb(Path("codice.bmp").toStdString());
    ASSERT_TRUE(replaced.has_value());
    EXPECT_TRUE(*replaced == Draw("4006381333931", 100, 6).Picture);

    // Cancelling writes nothing and forgets nothing.
    Save(QString());
    EXPECT_EQ(Entries(folder.path()), QStringList({"codice.bmp", "codice.img"}));
    EXPECT_EQ(ErrorBox(), nullptr);
  });
  // The dialog starts from the name chosen before, also in the next showing.
  WhileShown("21000249", [&] { Save(QString()); });
  EXPECT_EQ(previousNames,
            QStringList({"", Path("codice"), Path("codice.img"), Path("codice"), Path("codice")}));
}

TEST_F(SaveTest, FailedSavesReportTheFileAndKeepWhatWasThere) {
  WhileShown("21000249", [&] {
    QDir(folder.path()).mkdir("cartella.bmp");
    const struct {
      QString chosen;
      QString file;
    } cases[] = {
        {Path("manca/codice"), Path("manca/codice.bmp")},  // a folder that does not exist
        {Path("cartella"), Path("cartella.bmp")},          // the name of a folder
    };
    for (const auto& c : cases) {
      Save(c.chosen);
      ExpectSaveError(c.file);
    }
    EXPECT_EQ(Entries(folder.path()), QStringList({"cartella.bmp"}));
    EXPECT_TRUE(Entries(Path("cartella.bmp")).isEmpty());
  });
}

TEST_F(SaveTest, AWriteThatFailsMidwayKeepsTheOldFile) {
#ifdef _WIN32
  GTEST_SKIP() << "file-size limits are POSIX";
#else
  WhileShown("21000249", [&] {
    Save(Path("grande"));
    const QByteArray old = Contents(Path("grande.bmp"));
    ASSERT_GT(old.size(), 300'000);  // 434 x 252 x 3 and the headers

    Form2->SpinEdit1->SetValue(2000);  // about 2.6 MB
    {
      support::FileSizeLimit limit(1 << 20);
      ASSERT_TRUE(limit.Active());
      Save(Path("grande"));
    }
    ExpectSaveError(Path("grande.bmp"), "file troppo grande");
    EXPECT_EQ(Contents(Path("grande.bmp")), old);
    EXPECT_EQ(Entries(folder.path()), QStringList({"grande.bmp"}));  // no temporary left

    // The same error box serves the next failure.
    Save(Path("manca/x"));
    ExpectSaveError(Path("manca/x.bmp"));
    EXPECT_EQ(Form2->findChildren<QMessageBox*>().size(), 1);
  });
#endif
}

#ifndef _WIN32
// What "Salva" must not replace, and the link it follows: the writer's refusals reach the user
// as the Italian message box, and the file stays as it was.
TEST_F(SaveTest, RefusalsAreShownAndNothingIsReplaced) {
  const std::string dir = folder.path().toStdString();
  struct Row {
    const char* what;
    std::function<void()> arrange;
    QString chosen;
    QString reason;  // empty: saved
    std::function<void()> check;
  };
  const std::vector<Row> rows = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo((dir + "/fifo.bmp").c_str(), 0644), 0); },
       Path("fifo.bmp"), "non è un file normale",
       [&] {
         struct stat st {};
         ASSERT_EQ(::lstat((dir + "/fifo.bmp").c_str(), &st), 0);
         EXPECT_TRUE(S_ISFIFO(st.st_mode));
       }},
      {"a file with another hard link",
       [&] {
         QFile f(Path("hard.bmp"));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("old");
         f.close();
         ASSERT_EQ(::link((dir + "/hard.bmp").c_str(), (dir + "/other").c_str()), 0);
       },
       Path("hard"), "collegamenti fisici",
       [&] {
         EXPECT_EQ(Contents(Path("hard.bmp")), "old");
         EXPECT_EQ(Contents(Path("other")), "old");
       }},
      {"a symbolic link: its target is replaced",
       [&] {
         QFile f(Path("target.bmp"));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("old");
         f.close();
         ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
         ASSERT_TRUE(QFile::link("target.bmp", Path("link.bmp")));
       },
       Path("link.bmp"), QString(),
       [&] {
         EXPECT_EQ(QFileInfo(Path("link.bmp")).symLinkTarget(), Path("target.bmp"));
         EXPECT_TRUE(Contents(Path("target.bmp")).startsWith("BM"));
         EXPECT_EQ(QFile::permissions(Path("target.bmp")),
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
       }},
  };
  WhileShown("21000249", [&] {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      row.arrange();
      Save(row.chosen);
      if (row.reason.isEmpty()) {
        EXPECT_TRUE(ErrorBox() == nullptr || !ErrorBox()->isVisible());
      } else {
        ExpectSaveError(row.chosen, row.reason);
      }
      row.check();
    }
  });
  // No temporary left; the FIFO counts as a system entry.
  EXPECT_EQ(QDir(folder.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden,
                           QDir::Name),
            QStringList({"fifo.bmp", "hard.bmp", "link.bmp", "other", "target.bmp"}));
}
#endif

TEST_F(SaveTest, TheRealDialogAsksWithItsTitleAndFilters) {
  // Qt's Italian texts, as the program loads them at start.
  QTranslator italian;
  ASSERT_TRUE(
      italian.load(QStringLiteral("qt_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
  QCoreApplication::installTranslator(&italian);
  Form2->ChooseSaveName = [](QWidget* parent, const QString& previous) {
    return TForm2::AskSaveName(parent, previous, &Form2->SaveFilter);
  };
  WhileShown("21000249", [&] {
    // Answers the dialog with the name under the filter; checks what it offered.
    auto answerWith = [&](const QString& filter, const QString& selectedBefore) {
      bool asked = false;
      QTimer::singleShot(0, Form2, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
          ADD_FAILURE() << "no file dialog";
          if (auto* any = Form2->findChild<QFileDialog*>()) any->reject();
          return;
        }
        asked = true;
        EXPECT_EQ(dialog->windowTitle(), "Nome file su cui salvare");
        EXPECT_EQ(dialog->nameFilters(),
                  QStringList({"Bitmap (*.bmp)", "PNG (*.png)", "SVG (*.svg)", "PDF (*.pdf)",
                               "EPS (*.eps)"}));
        EXPECT_EQ(dialog->selectedNameFilter(), selectedBefore);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Qt's columns fit their Italian captions ("Dimensione" is wider than Qt's "128.88 GB").
        if (auto* view = dialog->findChild<QTreeView*>()) {
          const QHeaderView* header = view->header();
          EXPECT_EQ(header->model()->headerData(1, Qt::Horizontal).toString(), "Dimensione");
          for (int section = 0; section < header->count(); ++section)
            EXPECT_GE(header->sectionSize(section), header->sectionSizeHint(section)) << section;
        } else {
          ADD_FAILURE() << "no file list";
        }
        dialog->selectNameFilter(filter);
        dialog->selectFile(Path("dialogo"));
        static_cast<QDialog*>(dialog)->accept();
      });
      Form2->BitBtn2->click();
      EXPECT_TRUE(asked);
    };
    answerWith("Bitmap (*.bmp)", "Bitmap (*.bmp)");
    EXPECT_TRUE(Contents(Path("dialogo.bmp")).startsWith("BM"));
    EXPECT_EQ(Form2->LastSaveName, Path("dialogo"));
    // The filter chosen decides the format, and the dialog offers it again next time.
    answerWith("PDF (*.pdf)", "Bitmap (*.bmp)");
    EXPECT_TRUE(Contents(Path("dialogo.pdf")).startsWith("%PDF-"));
    EXPECT_EQ(Form2->SaveFilter, "PDF (*.pdf)");
    EXPECT_TRUE(replaceQuestions.isEmpty());
    answerWith("Bitmap (*.bmp)", "PDF (*.pdf)");
    EXPECT_EQ(replaceQuestions.size(), 1);  // dialogo.bmp is there since the first answer
  });
  QCoreApplication::removeTranslator(&italian);
}

// "Salva" asks before it replaces a file, about the file it would really write (the name typed
// with the extension it gets), and "No" leaves the file as it was.
TEST_F(SaveTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes) {
  auto question = [](const QString& file) {
    return QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(file);
  };
  WhileShown("5901234123457", [&] {
    const QString file = Path("etichetta.bmp");
    {
      QFile old(file);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("vecchia etichetta");
    }
    replaceAnswer = QMessageBox::No;
    Save(file);
    EXPECT_EQ(replaceQuestions, QStringList{question("etichetta.bmp")});
    EXPECT_EQ(Contents(file), "vecchia etichetta");
    EXPECT_TRUE(ErrorBox() == nullptr || !ErrorBox()->isVisible());
    // Typed without its extension: the question names the file that "Salva" would replace.
    Save(Path("etichetta"));
    EXPECT_EQ(replaceQuestions.size(), 2);
    EXPECT_EQ(replaceQuestions.back(), question("etichetta.bmp"));
    EXPECT_EQ(Contents(file), "vecchia etichetta");
    EXPECT_EQ(Entries(folder.path()), QStringList{"etichetta.bmp"});

    replaceAnswer = QMessageBox::Yes;
    Save(Path("etichetta"));
    EXPECT_EQ(replaceQuestions.size(), 3);
    const auto read = support::ReadImageWithStb(file.toStdString());
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(*read == Form2->Picture());
    // A new name asks nothing.
    Save(Path("altra.png"));
    EXPECT_EQ(replaceQuestions.size(), 3);
    EXPECT_TRUE(Contents(Path("altra.png")).startsWith("\x89PNG"));
  });
}

// A name that ends in the extension of an offered format is written in that format under that
// name, whatever the filter; the filter decides only for other names (BMP then adds ".bmp" to a
// name without a dot, the other formats add their extension).
TEST_F(SaveTest, TheNameTypedAndTheContentAgree) {
  const struct {
    const char* filter;
    const char* typed;
    const char* written;
    QByteArray start;
  } cases[] = {
      {"Bitmap (*.bmp)", "prova.png", "prova.png", "\x89PNG"},
      {"PNG (*.png)", "prova2.bmp", "prova2.bmp", "BM"},
      {"PNG (*.png)", "prova3.PDF", "prova3.PDF", "%PDF-"},
      {"Bitmap (*.bmp)", "prova4.Svg", "prova4.Svg", "<?xml"},
      {"SVG (*.svg)", "prova5.eps", "prova5.eps", "%!PS-Adobe"},
      {"PDF (*.pdf)", "prova6.png", "prova6.png", "\x89PNG"},
      {"Bitmap (*.bmp)", "prova7", "prova7.bmp", "BM"},
      {"Bitmap (*.bmp)", "prova8.txt", "prova8.txt", "BM"},
      {"PNG (*.png)", "prova9.v2", "prova9.v2.png", "\x89PNG"},
      {"EPS (*.eps)", "prova10", "prova10.eps", "%!PS-Adobe"},
      {"SVG (*.svg)", "prova11.png.txt", "prova11.png.txt.svg", "<?xml"},
  };
  WhileShown("96385074", [&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      const QStringList before = Entries(folder.path());
      Form2->SaveFilter = c.filter;
      Save(Path(c.typed));
      QStringList added = Entries(folder.path());
      for (const QString& name : before) added.removeOne(name);
      EXPECT_EQ(added, QStringList{c.written});
      EXPECT_TRUE(Contents(Path(c.written)).startsWith(c.start)) << c.filter;
    }
    EXPECT_TRUE(replaceQuestions.isEmpty());
  });
}

// Each filter writes its own format under its own extension; the vector files are the picture
// shown (the screen layout at 96 dpi) and read back by renderers and decoders we did not write.
TEST_F(SaveTest, EachFilterSavesItsFormatAndTheFilesReadBack) {
  WhileShown("4006381333931", [&] {
    const QString page = Path("etichetta.v2");
    const struct {
      QString filter;
      QString file;
    } cases[] = {
        {"Bitmap (*.bmp)", page},  // a name with a dot keeps it, as before
        {"PNG (*.png)", page + ".png"}, {"SVG (*.svg)", page + ".svg"},
        {"PDF (*.pdf)", page + ".pdf"}, {"EPS (*.eps)", page + ".eps"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.filter.toStdString());
      Form2->SaveFilter = c.filter;
      Save(page);
      ASSERT_TRUE(QFile::exists(c.file));
      std::optional<Bitmap> read;
      if (c.filter.startsWith("Bitmap") || c.filter.startsWith("PNG")) {
        read = support::ReadImageWithStb(c.file.toStdString());
        ASSERT_TRUE(read.has_value());
        EXPECT_TRUE(*read == Form2->Picture());
      }
      for (const int dpi : {96, 300}) {
        std::filesystem::path png = c.file.toStdString() + "-" + std::to_string(dpi) + ".png";
        if (!c.filter.startsWith("Bitmap") && !c.filter.startsWith("PNG")) {
          read = support::RenderBack(c.file.toStdString(), dpi, png);
          ASSERT_TRUE(read.has_value());
          EXPECT_NEAR(read->Width(), Form2->Picture().Width() * dpi / 96.0, 1.0);
          const auto zbar = support::DecodeWithZbar(png);
          ASSERT_TRUE(zbar.has_value());
          EXPECT_TRUE(support::SameNumber(*zbar, "4006381333931")) << *zbar;
        }
        const auto zxing = support::DecodeWithZxing(*read);
        ASSERT_TRUE(zxing.has_value());
        EXPECT_TRUE(support::SameNumber(*zxing, "4006381333931")) << *zxing;
      }
    }
    EXPECT_TRUE(Contents(page).startsWith("BM"));
    EXPECT_TRUE(Contents(page + ".png").startsWith("\x89PNG"));
    EXPECT_TRUE(Contents(page + ".eps").startsWith("%!PS-Adobe-3.0 EPSF-3.0"));
    EXPECT_TRUE(support::XmllintAccepts((page + ".svg").toStdString()));
    const auto pdfPage = support::PdfPageMm((page + ".pdf").toStdString());
    ASSERT_TRUE(pdfPage.has_value());
    EXPECT_NEAR(pdfPage->first, Form2->Picture().Width() * 25.4 / 96, 0.05);
    EXPECT_NEAR(pdfPage->second, Form2->Picture().Height() * 25.4 / 96, 0.05);

    // A name that already ends with the extension keeps it, in any case.
    Form2->SaveFilter = "PDF (*.pdf)";
    Save(Path("codice.PDF"));
    EXPECT_TRUE(Contents(Path("codice.PDF")).startsWith("%PDF-"));
    EXPECT_FALSE(QFile::exists(Path("codice.PDF.pdf")));
    // A failed vector save names the file, as a failed BMP does.
    Form2->SaveFilter = "SVG (*.svg)";
    Save(Path("manca/codice"));
    ExpectSaveError(Path("manca/codice.svg"));
  });
}

// "Stampa GS1" writes the file codicebarre-cli --layout gs1 writes for the same sizes, byte for
// byte, in every format: the vector ones exact ("vettoriale", no --dpi), the pictures on the
// printer's dots with the resolution stated.
TEST_F(SaveTest, StampaGs1SavesWhatTheCommandLineWrites) {
#ifdef _WIN32
  GTEST_SKIP() << "the command line is run through the shell";
#endif
  struct Case {
    QString code;
    codicebarre::SymbologyChoice chosen;
    const char* kind;  // -s
    bool byX;          // "X" 0,400 mm instead of the magnification
    int magnification;
  } cases[] = {
      {"5901234123457", std::nullopt, "", false, 100},
      {"978-88-06-23570-3+51299", codicebarre::Symbology::Isbn, "-s isbn", false, 100},
      {"15400141288763", codicebarre::Symbology::Itf14, "-s itf-14", false, 100},
      {"5901234123457", std::nullopt, "", true, 0},
      {"01234565", codicebarre::Symbology::UpcE, "-s upc-e", false, 150},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.toStdString());
    bool ran = false;
    QTimer::singleShot(0, Form2, [&] {
      ran = true;
      Form2->ComboBox2->setCurrentIndex(1);  // "Stampa GS1"
      (c.byX ? Form2->RadioButton2 : Form2->RadioButton1)->setChecked(true);
      if (c.byX)
        Form2->DoubleSpinBox1->setValue(0.4);
      else
        Form2->SpinBox1->setValue(c.magnification);
      const std::string sizes =
          c.byX ? "--x 0.4" : "--magnification " + std::to_string(c.magnification);
      for (const char* format : {"svg", "pdf", "eps", "png", "bmp"}) {
        const bool raster = std::string(format) == "png" || std::string(format) == "bmp";
        // Pictures at 300 dpi; the vector files exact, and once more on 300 dpi's dots.
        for (const bool dots : raster ? std::vector<bool>{true} : std::vector<bool>{false, true}) {
          SCOPED_TRACE(std::string(format) + (dots ? " 300 dpi" : " vettoriale"));
          Form2->ComboBox3->setCurrentIndex(dots ? Form2->ComboBox3->findData(300.0)
                                                 : Form2->ComboBox3->findData(0.0));
          const QString mine = Path(QStringLiteral("finestra%1.%2").arg(++n).arg(format));
          Save(mine);
          ASSERT_EQ(ErrorBox(), nullptr);
          const std::filesystem::path theirs = std::filesystem::path(
              Path(QStringLiteral("riga%1.%2").arg(n).arg(format)).toStdString());
          const auto run = support::RunCommand(std::string(CODICEBARRE_CLI) + " --layout gs1 " +
                                               sizes + (dots ? " --dpi 300 " : " ") + c.kind +
                                               " -q -o " + support::ShellQuoted(theirs) + " -- '" +
                                               c.code.toStdString() + "' 2>&1");
          ASSERT_TRUE(run && run->succeeded) << (run ? run->output : "");
          const QByteArray written = Contents(mine);
          ASSERT_FALSE(written.isEmpty());
          EXPECT_TRUE(written == Contents(QString::fromStdString(theirs.string())))
              << mine.toStdString();
        }
      }
      // At the printer's resolution the picture is the true size at 300 dpi, and it reads.
      Form2->ComboBox3->setCurrentIndex(Form2->ComboBox3->findData(300.0));
      const QImage png(Path(QStringLiteral("finestra%1.png").arg(n - 1)));
      EXPECT_EQ(png.dotsPerMeterX(), 11811);
      Form2->BitBtn1->click();
    });
    ShowBarcode(c.code, c.chosen);
    EXPECT_TRUE(ran);
  }
  Form2->ComboBox2->setCurrentIndex(0);
}

// Under "Stampa GS1" the preview shows the symbol at its true size on the screen's 96 pixels per
// inch, "Copia" offers the PNG "Salva" writes with its resolution and the SVG at true size, and
// the status line's advice is the print size's.
TEST_F(PreviewTest, StampaGs1ShowsTheTrueSizeAndCopiesThePrintFiles) {
  WhileShown("5901234123457", [&] {
    EXPECT_TRUE(Form2->StatusText().contains("Misura \u00abStampa GS1\u00bb"))
        << Form2->StatusText().toStdString();
    EXPECT_TRUE(Form2->SpinEdit1->isEnabled());
    EXPECT_FALSE(Form2->SpinBox1->isEnabled());
    Form2->ComboBox2->setCurrentIndex(1);
    EXPECT_FALSE(Form2->SpinEdit1->isEnabled());
    EXPECT_TRUE(Form2->SpinBox1->isEnabled());
    Form2->ComboBox3->setCurrentIndex(Form2->ComboBox3->findData(300.0));
    // EAN-13 at X 0,330 mm with its 11X and 7X light margins: 113 modules, 37,29 mm; at 300 dpi
    // X is 4 dots (0,339 mm): 38,27 mm, 145 pixels at 96 dpi.
    EXPECT_EQ(Form2->Label4->text().left(18), "Dimensioni: 38,27 ")
        << Form2->Label4->text().toStdString();
    EXPECT_NEAR(Form2->Picture().Width(), 38.27 / 25.4 * 96, 1.5);
    EXPECT_TRUE(Form2->StatusText().startsWith("Leggibile")) << Form2->StatusText().toStdString();
    EXPECT_FALSE(Form2->StatusText().contains("minimo GS1")) << Form2->StatusText().toStdString();
    Form2->BitBtn4->click();
    const QMimeData* offered = QApplication::clipboard()->mimeData();
    ASSERT_NE(offered, nullptr);
    const QByteArray png = offered->data("image/png");
    const QImage pasted = QImage::fromData(png, "PNG");
    // 145 modules of 4 dots, at 300 dpi stated in the file.
    EXPECT_EQ(pasted.width(), 113 * 4);
    EXPECT_EQ(pasted.dotsPerMeterX(), 11811);
    EXPECT_EQ(QApplication::clipboard()->image().dotsPerMeterX(), 11811);
    const QByteArray svg = offered->data("image/svg+xml");
    EXPECT_TRUE(svg.contains("width=\"38.269333mm\"")) << svg.left(300).toStdString();
    const auto decoded = support::DecodeWithZxing(codicebarre::FromQImage(pasted));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(support::SameNumber(*decoded, "5901234123457")) << *decoded;
    // An X below one of the printer's dots draws nothing, and the line says why.
    Form2->ComboBox3->setCurrentIndex(Form2->ComboBox3->findData(150.0));
    Form2->RadioButton2->setChecked(true);
    Form2->DoubleSpinBox1->setValue(0.05);
    EXPECT_TRUE(Form2->StatusText().contains("meno di un punto a 150 dpi"))
        << Form2->StatusText().toStdString();
    EXPECT_FALSE(Form2->BitBtn2->isEnabled());
    EXPECT_FALSE(Form2->BitBtn4->isEnabled());
    Form2->DoubleSpinBox1->setValue(0.33);
    EXPECT_TRUE(Form2->BitBtn2->isEnabled());
    Form2->RadioButton1->setChecked(true);
    Form2->ComboBox2->setCurrentIndex(0);
  });
}

// "Adatta" puts the whole symbol in view and says the zoom it took; "100 %" is the default.
TEST_F(PreviewTest, AdattaFitsTheWholeSymbolAndSaysTheZoom) {
  WhileShown("9788806235703+51299", [&] {
    EXPECT_EQ(Form2->ComboBox4->currentText(), "100 %");
    const QSize whole = Form2->Image1->size();
    EXPECT_GT(whole.width(), Form2->ScrollBox1->viewport()->width());  // only part in view
    Form2->ComboBox4->setCurrentIndex(0);
    const QSize fitted = Form2->Image1->size();
    EXPECT_LE(fitted.width(), Form2->ScrollBox1->viewport()->width());
    EXPECT_LE(fitted.height(), Form2->ScrollBox1->viewport()->height());
    const int percent = static_cast<int>(std::lround(100.0 * fitted.width() / whole.width()));
    EXPECT_EQ(Form2->ComboBox4->currentText(), QStringLiteral("Adatta (%1 %)").arg(percent));
    // The picture saved is still the whole one, pixel for pixel.
    EXPECT_EQ(Form2->Picture().Width(), whole.width());
    // A larger window: the fit follows.
    Form2->resize(1200, 700);
    QApplication::processEvents();
    EXPECT_GT(Form2->Image1->width(), fitted.width());
    Form2->resize(787, 553);
    Form2->ComboBox4->setCurrentIndex(Form2->ComboBox4->findData(1.0));
    EXPECT_EQ(Form2->Image1->size(), whole);
  });
}

TEST_F(PreviewTest, CopyPutsThePictureOnTheClipboardUnderTheBusyCursor) {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setText("testo di prima");
  WhileShown("4006381333931", [&] {
    std::optional<Qt::CursorShape> cursorWhileCopying;
    const auto watch = QObject::connect(clipboard, &QClipboard::dataChanged, [&] {
      if (const QCursor* c = QApplication::overrideCursor()) cursorWhileCopying = c->shape();
    });
    Form2->BitBtn4->click();
    QObject::disconnect(watch);
    EXPECT_EQ(cursorWhileCopying, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const QImage copied = clipboard->image().convertToFormat(QImage::Format_RGB888);
    EXPECT_TRUE(copied == ToQImage(Form2->Picture()));
    EXPECT_FALSE(clipboard->mimeData()->hasText());
    // A program that pastes a PNG gets the file "Salva" writes, with the same pixels.
    const QByteArray png = clipboard->mimeData()->data("image/png");
    ASSERT_TRUE(png.startsWith("\x89PNG")) << png.left(8).toStdString();
    EXPECT_TRUE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB888) ==
                ToQImage(Form2->Picture()));
    // Beside the picture, the same drawing as SVG for programs that take vector data.
    const QByteArray svg = clipboard->mimeData()->data("image/svg+xml");
    EXPECT_TRUE(svg.startsWith("<?xml")) << svg.left(40).toStdString();
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();

    // The clipboard keeps its picture when the window draws a new one.
    const QImage before = ToQImage(Form2->Picture());
    Form2->SpinEdit1->SetValue(100);
    EXPECT_TRUE(clipboard->image().convertToFormat(QImage::Format_RGB888) == before);
  });
}

TEST_F(PreviewTest, ARefusedSizeIsReportedAndKeepsThePicture) {
  WhileShown("21000249", [&] {
    const Bitmap before = Form2->Picture();
    Form2->SpinEdit1->setFocus();
    Form2->SpinEdit1->SetValue(40000);
    auto* box = Form2->findChild<QMessageBox*>(TForm2::kSizeErrorBox);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(box->text(), RefusalMessage("21000249", 40000, 6));
    EXPECT_TRUE(box->text().startsWith("Immagine troppo grande")) << box->text().toStdString();
    EXPECT_TRUE(Form2->Picture() == before);
    EXPECT_EQ(Form2->Label4->text(), "Dimensioni: 434x252");

    // Typing goes on; a further refusal reuses the box.
    QTest::keyClicks(Form2->SpinEdit1, "0");
    EXPECT_EQ(Form2->SpinEdit1->Value(), 400000);
    EXPECT_EQ(Form2->findChildren<QMessageBox*>().size(), 1);
    EXPECT_EQ(box->text(), RefusalMessage("21000249", 400000, 6));
    QTest::keyClick(Form2->SpinEdit1, Qt::Key_Backspace);
    QTest::keyClick(Form2->SpinEdit1, Qt::Key_Backspace);
    ExpectShows("21000249", 4000, 6);

    // Too wide as well as too tall: width 99999 modules.
    Form2->SpinEdit2->SetValue(99999);
    EXPECT_EQ(box->text(), RefusalMessage("21000249", 4000, 99999));
    ExpectShows("21000249", 4000, 6);
    box->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(box->isVisible());
  });
}

TEST_F(PreviewTest, ARefusedSizeAtShowingIsReportedOnceTheWindowIsUp) {
  WhileShown("21000249", [&] { Form2->SpinEdit1->SetValue(100); });
  Form2->SpinEdit2->SetValue(99999);  // while hidden: refused, reported
  WhileShown("4006381333931", [&] {
    QApplication::processEvents();
    auto* box = Form2->findChild<QMessageBox*>(TForm2::kSizeErrorBox);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), RefusalMessage("4006381333931", 100, 99999));
    ExpectCleared();  // the new code cannot be drawn: 21000249 is not shown under its caption
    EXPECT_EQ(Form2->Label1->text(), " Codice a Barre: 4006381333931 ");
    box->button(QMessageBox::Ok)->click();
  });
}

// Set "Altezza" to 20, close, show another code: the picture of the code before must not stay
// under the new caption, nor be saved or copied.
TEST_F(PreviewTest, ANewCodeThatCannotBeDrawnClearsTheOldPicture) {
  WhileShown("21000249", [&] {
    ExpectShows("21000249", 240, 6);
    EXPECT_TRUE(Form2->BitBtn2->isEnabled());
    EXPECT_TRUE(Form2->BitBtn4->isEnabled());
    Form2->SpinEdit1->SetValue(20);
    // Only the size changed: the same code's picture stays, and can be saved and copied.
    ExpectShows("21000249", 240, 6);
    EXPECT_TRUE(Form2->BitBtn2->isEnabled());
    EXPECT_TRUE(Form2->BitBtn4->isEnabled());
  });
  // The same code again: still its own picture.
  WhileShown("21000249", [&] {
    ExpectShows("21000249", 240, 6);
    EXPECT_TRUE(Form2->BitBtn2->isEnabled());
  });
  QApplication::clipboard()->setText("prima");
  WhileShown("5901234123457", [&] {
    EXPECT_EQ(Form2->Label1->text(), " Codice a Barre: 5901234123457 ");
    ExpectCleared();
    // Disabled buttons take no click, and a size that still cannot be drawn changes nothing.
    QTest::mouseClick(Form2->BitBtn4, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "prima");
    Form2->SpinEdit1->SetValue(25);
    ExpectCleared();
    Form2->SpinEdit1->SetValue(100);
    ExpectShows("5901234123457", 100, 6);
    EXPECT_TRUE(Form2->BitBtn2->isEnabled());
    EXPECT_TRUE(Form2->BitBtn4->isEnabled());
    // From now on the size-only rule holds for this code.
    Form2->SpinEdit2->SetValue(0);
    ExpectShows("5901234123457", 100, 6);
    EXPECT_TRUE(Form2->BitBtn4->isEnabled());
  });
}

TEST_F(PreviewTest, TheSizeWarningLastsOnlyAsLongAsTheRefusedSizes) {
  auto box = [] { return Form2->findChild<QMessageBox*>(TForm2::kSizeErrorBox); };
  auto warned = [&] { return box() && box()->isVisible(); };
  WhileShown("21000249", [&] {
    Form2->SpinEdit1->SetValue(40000);
    EXPECT_TRUE(warned());
    Form2->SpinEdit1->SetValue(400);  // draws: the warning goes at once
    EXPECT_FALSE(warned());
    Form2->SpinEdit2->SetValue(99999);
    EXPECT_TRUE(warned());
    Form2->SpinEdit2->SetValue(0);  // draws nothing, but is no longer the refused size
    EXPECT_FALSE(warned());
    Form2->SpinEdit2->SetValue(99999);
    EXPECT_TRUE(warned());
  });
  // Closing the preview takes the warning with it.
  EXPECT_FALSE(warned());
  // Showing again with the same refused sizes warns again, once the window is up.
  WhileShown("21000249", [&] {
    QApplication::processEvents();
    EXPECT_TRUE(warned());
    Form2->SpinEdit2->SetValue(6);
    EXPECT_FALSE(warned());
  });
  // Refused while hidden, then corrected before the window is up: no warning appears.
  Form2->SpinEdit1->SetValue(40000);
  Form2->SpinEdit1->SetValue(240);
  WhileShown("21000249", [&] {
    QApplication::processEvents();
    EXPECT_FALSE(warned());
  });
}

// One table of typed codes through the real widgets: what is drawn, what the status line says,
// and whether "Salva" and "Copia" can be used. Every picture drawn is read back, and no row draws
// a symbol a reader takes for another number.
TEST_F(PreviewTest, TheInputRuleRefusesWhatIsNoEanNumberAndWarnsOfAWrongCheckDigit) {
  const struct {
    const char16_t* typed;
    const char16_t* drawn;  // nullptr: nothing is drawn
    QString status;         // the status line's text, or the start of it
    bool scans;             // a reader reads the drawn number
  } cases[] = {
      {u"ABC", nullptr, u"Non \u00e8 un codice EAN: contiene \u00abA\u00bb"_qs, false},
      {u"", nullptr, u"Non \u00e8 un codice EAN: nessuna cifra"_qs, false},
      {u"1234567", nullptr, u"Non \u00e8 un codice EAN: 7 cifre"_qs, false},
      {u"12345678901", nullptr, u"Non \u00e8 un codice EAN: 11 cifre"_qs, false},
      {u"40063813339312", nullptr, u"Non \u00e8 un codice EAN: 14 cifre"_qs, false},
      {u"40063 81333931", nullptr, u"Non \u00e8 un codice EAN: contiene uno spazio"_qs, false},
      {u"036000291452", u"036000291452", u"Leggibile: 036000291452"_qs, true},  // UPC-A
      // An EAN-13 typed without its check digit is a UPC-A with a wrong one: both readings named.
      {u"400638133393", u"400638133393",
       u"UPC-A con cifra di controllo errata: dovrebbe essere 0, non 3; oppure un EAN-13 senza "
       u"cifra di controllo: 4006381333931"_qs,
       false},
      {u"4006381333931", u"4006381333931", u"Leggibile: 4006381333931"_qs, true},
      {u"4006381333932", u"4006381333932",
       u"EAN-13 con cifra di controllo errata: dovrebbe essere 1, non 2"_qs, false},
      {u"21000248", u"21000248",
       u"EAN-8 con cifra di controllo errata: dovrebbe essere 9, non 8"_qs, false},
      {u" 4006381333931 ", u"4006381333931", u"Spazi tolti prima e dopo il codice"_qs, true},
  };
  for (const auto& c : cases) {
    const QString typed = QString::fromUtf16(c.typed);
    SCOPED_TRACE(typed.toStdString());
    WhileShown(typed, [&] {
      EXPECT_TRUE(Form2->ReadinessLine1->isVisible());
      EXPECT_TRUE(Form2->StatusText().startsWith(c.status)) << Form2->StatusText().toStdString();
      // A message has its whole text in the tooltip; the read-back verdict its report.
      if (!c.status.startsWith("Leggibile")) {
        EXPECT_TRUE(Form2->ReadinessLine1->toolTip().contains(c.status));
      }
      const bool drawn = c.drawn != nullptr;
      EXPECT_EQ(Form2->BitBtn2->isEnabled(), drawn);
      EXPECT_EQ(Form2->BitBtn4->isEnabled(), drawn);
      EXPECT_EQ(Form2->Picture().Width() > 0, drawn);
      if (!drawn) return;
      const QString shown = QString::fromUtf16(c.drawn);
      EXPECT_EQ(Form2->Label1->text(), " Codice a Barre: " + shown + " ");
      ExpectShows(shown, 240, 6);
      if (!support::kHaveZxing) return;
      const std::optional<std::string> read = support::DecodeWithZxing(Form2->Picture());
      EXPECT_EQ(read.has_value(), c.scans);
      if (read) {
        EXPECT_TRUE(support::SameNumber(*read, shown.toStdString())) << *read;
      }
    });
  }
}

// A refused code stays refused at any size; another code is drawn again.
TEST_F(PreviewTest, ARefusedCodeDrawsNothingAtAnySize) {
  WhileShown("ABC", [&] {
    Form2->SpinEdit2->SetValue(3);
    EXPECT_EQ(Form2->Picture().Width(), 0);
    EXPECT_FALSE(Form2->BitBtn2->isEnabled());
    EXPECT_TRUE(Form2->StatusText().startsWith(u"Non \u00e8 un codice EAN"_qs));
  });
  WhileShown("4006381333931", [&] {
    EXPECT_GT(Form2->Picture().Width(), 0);
    EXPECT_TRUE(Form2->StatusText().startsWith("Leggibile")) << Form2->StatusText().toStdString();
    // Sizes that draw nothing say so on the line, above the read-back verdict.
    // Sizes that draw nothing name the size at fault and the least that draws.
    Form2->SpinEdit1->SetValue(20);
    EXPECT_EQ(Form2->StatusText(), "Niente da disegnare: altezza troppo piccola, almeno 31 pixel");
    Form2->SpinEdit2->SetValue(0);
    EXPECT_EQ(Form2->StatusText(),
              "Niente da disegnare: altezza troppo piccola, almeno 31 pixel; spessore troppo "
              "piccolo, almeno 1 pixel");
    Form2->SpinEdit1->SetValue(240);
    EXPECT_EQ(Form2->StatusText(), "Niente da disegnare: spessore troppo piccolo, almeno 1 pixel");
    Form2->SpinEdit2->SetValue(6);
    EXPECT_TRUE(Form2->StatusText().startsWith("Leggibile"));
  });
}

TEST_F(PreviewTest, ALongCodeIsElidedInTheMiddleWithTheWholeCodeInTheTooltip) {
  const QString code = "4006381333931" + QString(40, '7') + "ABCDE";
  WhileShown(code, [&] {
    const QString caption = Form2->Label1->text();
    EXPECT_TRUE(caption.startsWith(" Codice a Barre: 4006")) << caption.toStdString();
    EXPECT_TRUE(caption.endsWith("BCDE ")) << caption.toStdString();
    EXPECT_TRUE(caption.contains(QChar(0x2026))) << caption.toStdString();
    EXPECT_EQ(Form2->Label1->toolTip(), code);
    EXPECT_LT(Form2->Label1->geometry().right(), Form2->Label2->x());
    EXPECT_LT(Form2->Label1->geometry().right(), Form2->SpinEdit1->x());
    // Letters make it no EAN number: nothing is drawn, and the line says why.
    EXPECT_EQ(Form2->Picture().Width(), 0);
    EXPECT_EQ(Form2->StatusText(), u"Non \u00e8 un codice EAN: contiene \u00abA\u00bb"_qs);
  });
  // A short code stays whole, without a tooltip.
  WhileShown("21000249", [&] {
    EXPECT_EQ(Form2->Label1->text(), " Codice a Barre: 21000249 ");
    EXPECT_TRUE(Form2->Label1->toolTip().isEmpty());
  });
}

TEST_F(PreviewTest, EveryNewPreviewStartsWithTheFocusOnAltezza) {
  auto focusOnHeight = [] {
    if (!QTest::qWaitForWindowActive(Form2)) return false;
    const QWidget* now = QApplication::focusWidget();
    return now == Form2->SpinEdit1 || Form2->SpinEdit1->isAncestorOf(now);
  };
  WhileShown("21000249", [&] {
    EXPECT_TRUE(focusOnHeight());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(Form2->SpinEdit1->Value(), 250);
    Form2->BitBtn2->setFocus();
  });
  WhileShown("4006381333931", [&] { EXPECT_TRUE(focusOnHeight()); });
}

}  // namespace

namespace {

// The line under the picture through the real widgets: a readable and an unreadable size.
TEST_F(PreviewTest, ReadinessLineSaysWhetherThePictureScans) {
  using codicebarre::readback::PassState;
  WhileShown("5901234123457", [&] {
    codicebarre::ReadinessLine* line = Form2->ReadinessLine1;
    const QLabel* text = line->findChild<QLabel*>("ReadinessText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(line->isVisible());
    // The preview's 16-pixel margins are far below GS1's 11X and 7X at 6 pixels a module.
    EXPECT_EQ(line->Text(),
              QString::fromUtf8("Leggibile: 5901234123457 \u00b7 X 1,587 mm (481 %) \u00b7 "
                                "margini chiari sotto il minimo GS1: per stampare usare "
                                "Misura \u00abStampa GS1\u00bb o \u00abStampa\u2026\u00bb"));
    EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor(0, 110, 0));
    EXPECT_TRUE(line->toolTip().contains("ISO/IEC 15416")) << line->toolTip().toStdString();
    // The stress passes wait for the window to be idle, then fill the tooltip.
    EXPECT_TRUE(line->StressPending());
    QCoreApplication::processEvents();
    ASSERT_TRUE(line->Readiness().has_value());
    EXPECT_EQ(line->Readiness()->Stress.Half, PassState::Read);
    EXPECT_TRUE(line->toolTip().contains(QString::fromUtf8(
        "barre pi\u00f9 larghe di un punto: letto; pi\u00f9 strette di un punto: letto; a "
        "met\u00e0 risoluzione: letto")))
        << line->toolTip().toStdString();

    // 55 pixels: the digits' band covers the bars.
    TSpinEdit* height = Form2->SpinEdit1;
    height->setFocus();
    Clear(height);
    QTest::keyClicks(height, "55");
    EXPECT_EQ(Form2->Label4->text(), "Dimensioni: 644x67");
    EXPECT_EQ(line->Text(), "Non leggibile: barre troppo basse");
    EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor(180, 0, 0));
    EXPECT_FALSE(line->StressPending());
    EXPECT_TRUE(line->toolTip().contains("Altezza delle barre:")) << line->toolTip().toStdString();

    // Back up to a readable height by the arrow, as a user holding it would.
    for (int i = 0; i < 2; ++i) QTest::keyClick(height, Qt::Key_Up);
    EXPECT_EQ(height->Value(), 75);
    EXPECT_TRUE(line->Text().startsWith("Leggibile: 5901234123457")) << line->Text().toStdString();
  });
}

TEST_F(PreviewTest, ReadinessLineNamesTheWrongCheckDigitAndIsGoneWithThePicture) {
  WhileShown("5901234123458", [&] {
    // The check digit outranks the read-back verdict, which agrees.
    EXPECT_EQ(Form2->ReadinessLine1->Text(),
              "EAN-13 con cifra di controllo errata: dovrebbe essere 7, non 8");
    ASSERT_TRUE(Form2->ReadinessLine1->Readiness().has_value());
    EXPECT_FALSE(Form2->ReadinessLine1->Readiness()->Readable);
    EXPECT_EQ(codicebarre::readback::StatusLine(*Form2->ReadinessLine1->Readiness()),
              "Non leggibile: cifra di controllo errata (dovrebbe essere 7)");
  });
  // Another code whose sizes cannot be drawn leaves no picture, and the line says why.
  Form2->SpinEdit1->SetValue(20);
  WhileShown("96385074", [&] {
    EXPECT_TRUE(Form2->ReadinessLine1->Text().startsWith("Niente da disegnare"));
    EXPECT_FALSE(Form2->ReadinessLine1->Readiness().has_value());
    EXPECT_TRUE(Form2->ReadinessLine1->isVisible());
  });
}

}  // namespace
