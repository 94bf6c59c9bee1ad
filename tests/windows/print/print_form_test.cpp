// The print window through its real widgets: the figures it shows beside the command line's, the
// first free label clicked on the page, the offset kept per printer, the settings kept between
// runs, the price the Italian way in the exported PDF, and what it refuses.
#include "windows/print/print_form.h"
#include "engine/sheets/maker_sheets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <clocale>
#include <filesystem>
#include <string>

#include "engine/page.h"
#include "engine/page_raster.h"
#include "readback/reader.h"
#include "readback/readiness.h"
#include "tests/support/command.h"
#include "tests/support/decode.h"
#include "tests/support/labels.h"
#include "tests/support/scratch.h"
#include "util/unicode.h"

namespace codicebarre {
namespace {

using testing::FreshTestFolder;

// Every test's settings in a folder of its own, never the user's.
class PrintForm : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = FreshTestFolder("printform");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(settings_.string()));
  }
  std::filesystem::path settings_;
};

// On its indicator: a radio button takes clicks on its circle and caption only.
void ClickRadio(QRadioButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

int SheetIndex(const TPrintForm& form, const char* name) {
  return form.SheetCombo->findData(QString::fromLatin1(name));
}

// The X line the command line writes for the same sheet, resolution and size.
std::string CliAchieved(const std::string& arguments) {
  const auto run = testing::RunCommand(std::string(CODICEBARRE_CLI) + " --dry-run " + arguments +
                                       " 5901234123457 2>&1");
  if (!run) return {};
  const std::size_t at = run->output.find("EAN-13 su");
  return at == std::string::npos ? std::string()
                                 : run->output.substr(at, run->output.find('\n', at) - at);
}

TEST_F(PrintForm, ShowsTheAchievedXAsTheCommandLineSaysIt) {
  TPrintForm form;
  form.show();
  form.SetCode(u" 5901234123457 ");
  EXPECT_EQ(form.CodeLabel->text(), "5901234123457");
  form.SheetCombo->setCurrentIndex(SheetIndex(form, "3x8-70x37"));
  struct Case {
    QRadioButton* sizing;
    const char* cli;
  } cases[] = {
      {form.SizingMagnification, "--magnification 100"},
      {form.SizingModule, "--x 0.5"},
      {form.SizingFit, ""},
  };
  form.MagnificationEdit->setValue(100);
  form.ModuleEdit->setValue(0.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cli);
    ClickRadio(c.sizing);
    form.Update();
    const std::string cli = CliAchieved(std::string("--sheet 3x8-70x37 --dpi ") +
                                        std::to_string(static_cast<int>(form.Dpi())) + " " + c.cli);
    ASSERT_FALSE(cli.empty());
    EXPECT_EQ(form.AchievedLabel->text().toStdString(), cli);
  }
  // The readiness of the symbol as drawn, with its stress passes.
  EXPECT_TRUE(form.ReadinessLabel->text().startsWith("Leggibile: 5901234123457 · X "))
      << form.ReadinessLabel->text().toStdString();
  EXPECT_TRUE(form.PrintButton->isEnabled());
}

TEST_F(PrintForm, TheFirstFreeLabelIsTheOneClickedOnThePage) {
  TPrintForm form;
  form.resize(900, 700);
  form.show();
  form.SetCode(u"5901234123457");
  form.SheetCombo->setCurrentIndex(SheetIndex(form, "3x8-70x37"));
  form.Update();
  EXPECT_EQ(form.StartEdit->maximum(), 24);
  for (int cell : {4, 0, 23}) {
    const QRectF r = form.Preview->CellRect(cell);
    ASSERT_FALSE(r.isEmpty());
    QTest::mouseClick(form.Preview, Qt::LeftButton, {}, r.center().toPoint());
    EXPECT_EQ(form.StartEdit->value(), cell + 1);
  }
  // A roll label has no other label on its page.
  form.SheetCombo->setCurrentIndex(form.RollIndex());
  form.Update();
  EXPECT_EQ(form.SheetDetails->currentIndex(), 2);
  EXPECT_EQ(form.StartEdit->value(), 1);
  EXPECT_FALSE(form.StartEdit->isEnabled());
}

TEST_F(PrintForm, OffersTheMakersSheetsASymbolFits) {
  {
    TPrintForm form;
    form.show();
    form.SetCode(u"5901234123457");
    const int zweckform = SheetIndex(form, "Zweckform 3474");
    ASSERT_GT(zweckform, form.RollIndex());
    EXPECT_TRUE(
        form.SheetCombo->itemText(zweckform).startsWith("Zweckform 3474 \u2014 A4, 3 \u00d7 8"))
        << form.SheetCombo->itemText(zweckform).toStdString();
    form.SheetCombo->setCurrentIndex(zweckform);
    form.Update();
    EXPECT_EQ(form.SheetDetails->currentIndex(), 0);
    EXPECT_EQ(form.Request().Sheet.Name, "Zweckform 3474");
    EXPECT_EQ(form.StartEdit->maximum(), 24);
    if (std::filesystem::is_directory(kGlabelsTemplatesFolder)) {
      EXPECT_GE(SheetIndex(form, "Herma 4102"), 0);
      // 17,8 x 10 mm labels take no symbol: not offered.
      EXPECT_EQ(SheetIndex(form, "Avery L4730"), -1);
    }
  }
  // Chosen again at the next start.
  TPrintForm again;
  EXPECT_EQ(again.SheetCombo->currentData().toString(), "Zweckform 3474");
}

TEST_F(PrintForm, OffsetIsKeptForEachPrinterAndChoicesBetweenRuns) {
  {
    TPrintForm form;
    form.show();
    form.SetPrinter("Banco");
    form.OffsetXEdit->setValue(1.5);
    form.OffsetYEdit->setValue(-2);
    form.SetPrinter("Magazzino");
    EXPECT_EQ(form.OffsetXEdit->value(), 0);
    form.OffsetYEdit->setValue(0.7);
    form.SetPrinter("Banco");
    EXPECT_EQ(form.OffsetXEdit->value(), 1.5);
    EXPECT_EQ(form.OffsetYEdit->value(), -2);
    form.SheetCombo->setCurrentIndex(form.CustomIndex());
    form.ColumnsEdit->setValue(2);
    form.LabelWidthEdit->setValue(99.1);
    ClickRadio(form.SizingMagnification);
    form.MagnificationEdit->setValue(120);
    form.CopiesEdit->setValue(5);
  }
  TPrintForm again;
  EXPECT_EQ(again.PrinterName(), "Banco");
  EXPECT_EQ(again.OffsetXEdit->value(), 1.5);
  EXPECT_EQ(again.OffsetYEdit->value(), -2);
  EXPECT_EQ(again.SheetCombo->currentIndex(), again.CustomIndex());
  EXPECT_EQ(again.ColumnsEdit->value(), 2);
  EXPECT_DOUBLE_EQ(again.LabelWidthEdit->value(), 99.1);
  EXPECT_TRUE(again.SizingMagnification->isChecked());
  EXPECT_EQ(again.MagnificationEdit->value(), 120);
  EXPECT_EQ(again.CopiesEdit->value(), 5);
  again.SetPrinter("Magazzino");
  EXPECT_EQ(again.OffsetYEdit->value(), 0.7);
  // Nowhere but in the folder the test gave.
  EXPECT_TRUE(std::filesystem::exists(settings_ / "codicebarre" / "stampa.ini"));
}

TEST_F(PrintForm, ExportedPdfHoldsTheNameAndThePriceTheItalianWay) {
  const auto dir = FreshTestFolder("printpdf");
  TPrintForm form;
  form.SetCode(u"5901234123457");
  form.SheetCombo->setCurrentIndex(SheetIndex(form, "3x8-70x37"));
  form.NameEdit->setText(QString::fromUtf8("Caffè macinato"));
  QTest::keyClicks(form.PriceEdit, "1.99");
  form.CopiesEdit->setValue(26);  // two pages
  form.StartEdit->setValue(3);
  form.Update();
  EXPECT_TRUE(form.AchievedLabel->text().endsWith("; 2 pagine, qui la prima"))
      << form.AchievedLabel->text().toStdString();
  const auto pdf = dir / "etichette";  // the extension is added
  form.ChoosePdfName = [&pdf](QWidget*) { return QString::fromStdString(pdf.string()); };
  QTest::mouseClick(form.PdfButton, Qt::LeftButton);
  const auto written = dir / "etichette.pdf";
  ASSERT_TRUE(std::filesystem::exists(written));
  EXPECT_EQ(testing::PdfPageCount(written), 2);
  // The window says what it wrote, and where.
  const auto* done = form.findChild<QMessageBox*>(TPrintForm::kDoneBox);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->text(),
            "Scritto: " + QDir::toNativeSeparators(QString::fromStdString(written.string())) +
                ", 2 pagine");
  const std::string text = testing::PdfText(written);
  std::size_t names = 0, prices = 0;
  for (std::size_t at = text.find("Caffè macinato"); at != std::string::npos;
       at = text.find("Caffè macinato", at + 1))
    ++names;
  for (std::size_t at = text.find("€ 1,99"); at != std::string::npos;
       at = text.find("€ 1,99", at + 1))
    ++prices;
  EXPECT_EQ(names, 26u) << text;
  EXPECT_EQ(prices, 26u) << text;
  // The first page's third label is the first printed, and reads.
  const std::optional<gfx::Bitmap> page = testing::RenderPdfPage(written, 1, 300);
  ASSERT_TRUE(page);
  const testing::Readings read =
      testing::ReadBoth(testing::CropMm(*page, FindSheet("3x8-70x37")->Cell(2), 300), dir);
  EXPECT_EQ(read.zxing.value_or(""), "5901234123457");
  EXPECT_EQ(read.zbar.value_or(""), "5901234123457");
  const testing::Readings empty =
      testing::ReadBoth(testing::CropMm(*page, FindSheet("3x8-70x37")->Cell(1), 300), dir);
  EXPECT_FALSE(empty.zxing || empty.zbar);
}

// Printing to a file from Qt's dialog: the pages at the file's resolution, where they belong,
// whatever offset the last printer has, and whatever the dialog left: another paper, margins,
// the printable area's origin and copies (the window's count is the count).
TEST_F(PrintForm, PrintToFileFromTheDialogPutsTheLabelsInPlace) {
  const auto dir = FreshTestFolder("printfile");
  const auto pdf = dir / "stampa.pdf";
  TPrintForm form;
  form.SetCode(u"96385074");
  form.SheetCombo->setCurrentIndex(SheetIndex(form, "3x8-70x37"));
  form.SetPrinter("Banco");
  form.OffsetXEdit->setValue(5);
  form.OffsetYEdit->setValue(5);
  form.StartEdit->setValue(2);
  double dpi = 0;
  form.ChoosePrinter = [&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    printer.setFullPage(false);
    printer.setCopyCount(3);
    dpi = printer.resolution();
    return true;
  };
  QTest::mouseClick(form.PrintButton, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(testing::PdfPageCount(pdf), 1);
  EXPECT_EQ(form.OffsetXEdit->value(), 5);  // still Banco's
  PrintRequest request = form.Request();
  request.OffsetXMm = request.OffsetYMm = 0;
  std::vector<Drawing> pages;
  ASSERT_FALSE(ComposePages(request, dpi, &pages));
  const std::optional<gfx::Bitmap> page = testing::RenderPdfPage(pdf, 1, 600);
  ASSERT_TRUE(page);
  // A4 upright at 600 dpi.
  EXPECT_NEAR(page->Width(), 4961, 2);
  EXPECT_NEAR(page->Height(), 7016, 2);
  const Box cell = request.Sheet.Cell(1);
  const gfx::Bitmap crop = testing::CropMm(*page, cell, 600);
  EXPECT_EQ(testing::ReadBoth(crop, dir).zxing.value_or(""), "96385074");
  double left = 1e9, top = 0;
  for (const FilledRect& r : pages.front().Rects)
    if (r.Area.Left < left) left = r.Area.Left, top = r.Area.Top;
  const std::optional<testing::BarOrigin> found = testing::FirstBar(crop, 600, top - cell.Top + 3);
  ASSERT_TRUE(found);
  EXPECT_NEAR(cell.Left + found->leftMm, left, 0.1);
  EXPECT_NEAR(cell.Top + found->topMm, top, 0.1);

  // What the printer is told, which a driver with an unprintable margin acts on as a file does
  // not: the whole page from the paper's corner, A4 by its name, one copy.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((dir / "di-nuovo.pdf").string()));
  printer.setCopyCount(3);
  ASSERT_FALSE(PrintPages(printer, request));
  EXPECT_EQ(printer.pageLayout().mode(), QPageLayout::FullPageMode);
  EXPECT_TRUE(printer.fullPage());
  EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
  EXPECT_EQ(printer.copyCount(), 1);
}

// Under the locale of an Italian desktop, as the program finds it at start: the C library's
// decimal point is "," and Qt's default locale Italian. A price typed either way is the price.
class ItalianDesktop {
 public:
  ItalianDesktop() : before_(std::setlocale(LC_ALL, nullptr)) {
    available_ = std::setlocale(LC_ALL, "it_IT.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  }
  ~ItalianDesktop() {
    std::setlocale(LC_ALL, before_.c_str());
    QLocale::setDefault(QLocale::system());
  }
  bool Available() const { return available_; }

 private:
  std::string before_;
  bool available_ = false;
};

TEST_F(PrintForm, PriceTypedEitherWayIsPrintedTheSameUnderTheItalianLocale) {
  const ItalianDesktop italian;
  if (!italian.Available()) GTEST_SKIP() << "it_IT.UTF-8 missing: scripts/install-deps.sh makes it";
  const auto dir = FreshTestFolder("printprice");
  TPrintForm form;
  form.SetCode(u"5901234123457");
  form.SheetCombo->setCurrentIndex(form.RollIndex());
  const struct {
    const char* typed;
    const char* printed;
  } cases[] = {{"1,29", "€ 1,29"},   {"1.29", "€ 1,29"},     {"0,99", "€ 0,99"},
               {"€ 3,38", "€ 3,38"}, {"3.38 EUR", "€ 3,38"}, {"12", "€ 12,00"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    form.PriceEdit->clear();
    const QString typed = QString::fromUtf8(c.typed);
    // Typed key by key; the euro sign, which has no key of its own here, as a paste puts it.
    for (const QChar ch : typed)
      ch.unicode() < 0x80 ? QTest::keyClick(form.PriceEdit, ch.toLatin1())
                          : form.PriceEdit->insert(QString(ch));
    form.Update();
    ASSERT_TRUE(form.PdfButton->isEnabled()) << form.ProblemLabel->text().toStdString();
    const auto pdf = dir / ("prezzo" + std::to_string(++n) + ".pdf");
    form.ChoosePdfName = [&pdf](QWidget*) { return QString::fromStdString(pdf.string()); };
    QTest::mouseClick(form.PdfButton, Qt::LeftButton);
    const std::string text = testing::PdfText(pdf);
    EXPECT_NE(text.find(c.printed), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), ','), 1) << text;
    // One sign only.
    EXPECT_EQ(text.find("€"), text.rfind("€")) << text;
    EXPECT_EQ(text.find("EUR"), std::string::npos) << text;
  }
}

// The millimetres typed in the window take either decimal mark under C and under the Italian
// locale alike; two marks are not taken; the settings file's numbers are read the same way.
TEST_F(PrintForm, DecimalFieldsTakeEitherMarkUnderEveryLocale) {
  {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("codicebarre"),
                QStringLiteral("stampa"));
    s.setValue("foglio", "custom");
    s.setValue("personalizzato/margine_sinistro", "7,5");  // written by hand
    s.setValue("personalizzato/margine_superiore", "12.25");
    s.setValue("personalizzato/spazio_orizzontale", "1.000,5");  // not a number: the default
  }
  for (const bool italian : {false, true}) {
    SCOPED_TRACE(italian ? "it_IT" : "C");
    std::optional<ItalianDesktop> desktop;
    if (italian) {
      desktop.emplace();
      if (!desktop->Available()) GTEST_SKIP() << "it_IT.UTF-8 missing";
    }
    TPrintForm form;
    form.SetCode(u"5901234123457");
    EXPECT_DOUBLE_EQ(form.LeftEdit->value(), 7.5);
    EXPECT_DOUBLE_EQ(form.TopEdit->value(), 12.25);
    EXPECT_DOUBLE_EQ(form.GapXEdit->value(), 0);
    EXPECT_EQ(form.TopEdit->text(), QStringLiteral("12,25 mm"));
    const struct {
      const char* typed;
      double value;
    } cases[] = {// A second mark or a third decimal is a key not taken.
                 {"3.5", 3.5},
                 {"4,25", 4.25},
                 {"1.2,5", 1.25},
                 {"6,", 6},
                 {"2.125", 2.12}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      form.LeftEdit->selectAll();
      QTest::keyClicks(form.LeftEdit, c.typed);
      QTest::keyClick(form.LeftEdit, Qt::Key_Enter);
      EXPECT_NEAR(form.LeftEdit->value(), c.value, 1e-9) << form.LeftEdit->text().toStdString();
      EXPECT_NEAR(form.Request().Sheet.LeftMm, c.value, 1e-9);
    }
    EXPECT_EQ(form.LeftEdit->text(), QStringLiteral("2,12 mm"));
    // A number with a thousands separator pasted whole is not taken at all.
    QApplication::clipboard()->setText(QStringLiteral("1.290,5"));
    form.LeftEdit->selectAll();
    QTest::keyClick(form.LeftEdit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(form.LeftEdit, Qt::Key_Enter);
    EXPECT_DOUBLE_EQ(form.LeftEdit->value(), 2.12);
    form.LeftEdit->setValue(7.5);
    // Counts are digits only: no thousands separator under any locale, a mark is a key not taken.
    for (const auto& [typed, value] : {std::pair{"1.500", 1500}, std::pair{"2,5", 25}}) {
      form.CopiesEdit->selectAll();
      QTest::keyClicks(form.CopiesEdit, typed);
      QTest::keyClick(form.CopiesEdit, Qt::Key_Enter);
      EXPECT_EQ(form.CopiesEdit->value(), value) << typed;
      EXPECT_EQ(form.Request().Copies, value) << typed;
    }
    form.CopiesEdit->setValue(1);
    EXPECT_EQ(form.CopiesEdit->text(), QStringLiteral("1"));  // as the next run finds it
  }
}

TEST_F(PrintForm, RefusesWhatCannotBePrintedAndSaysWhy) {
  TPrintForm form;
  struct Case {
    const char16_t* code;
    const char* price;
    double labelWidth;
    const char* says;
  } cases[] = {
      {u"12345", "", 70, "EAN"},
      {u"5901234123457", "uno e novanta", 70, "prezzo \"uno e novanta\" non valido"},
      {u"5901234123457", "1,999", 70, "«1,999»: un prezzo ha al più due decimali"},
      {u"5901234123457", "1.290,00", 70,
       "«1.290,00»: scrivere il prezzo senza separatore delle migliaia"},
      {u"5901234123457", "", 20, "troppo piccola"},
  };
  form.SheetCombo->setCurrentIndex(form.CustomIndex());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    form.SetCode(c.code);
    form.PriceEdit->setText(c.price);
    form.LabelWidthEdit->setValue(c.labelWidth);
    form.Update();
    EXPECT_TRUE(form.ProblemLabel->text().contains(c.says))
        << form.ProblemLabel->text().toStdString();
    EXPECT_FALSE(form.PrintButton->isEnabled());
    EXPECT_FALSE(form.PdfButton->isEnabled());
  }
  form.SetCode(u"5901234123457");
  form.PriceEdit->setText(QString::fromUtf8("€ 2,5"));
  form.LabelWidthEdit->setValue(70);
  form.Update();
  EXPECT_TRUE(form.ProblemLabel->text().isEmpty()) << form.ProblemLabel->text().toStdString();
  EXPECT_TRUE(form.PrintButton->isEnabled());
}

// A label whose symbol was read back and did not read is neither printed nor exported: both
// buttons say why, until the code is mended.
TEST_F(PrintForm, AnUnreadableLabelIsNeitherPrintedNorExported) {
  if (!readback::ReaderAvailable()) GTEST_SKIP() << "this build reads nothing back";
  const auto dir = FreshTestFolder("printunreadable");
  TPrintForm form;
  form.SheetCombo->setCurrentIndex(SheetIndex(form, "3x8-70x37"));
  int asked = 0;
  const auto pdf = dir / "etichette.pdf";
  form.ChoosePdfName = [&](QWidget*) {
    ++asked;
    return QString::fromStdString(pdf.string());
  };
  form.ChoosePrinter = [&](QPrinter&) {
    ++asked;
    return false;
  };
  form.SetCode(u"5901234123458");  // check digit 7
  form.Update();
  const QString line = form.ReadinessLabel->text();
  EXPECT_TRUE(line.startsWith(QStringLiteral("Non leggibile: cifra di controllo errata")))
      << line.toStdString();
  EXPECT_EQ(form.ReadinessLabel->palette().color(QPalette::WindowText), QColor(170, 0, 0));
  for (QPushButton* b : {form.PrintButton, form.PdfButton}) {
    EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_EQ(b->toolTip(), line);
  }
  form.show();
  QTest::mouseClick(form.PdfButton, Qt::LeftButton);
  QTest::mouseClick(form.PrintButton, Qt::LeftButton);
  form.ExportClick();  // also when asked directly, as a shortcut would
  form.PrintClick();
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  // Mended: printed again, the tooltips gone.
  form.SetCode(u"5901234123457");
  form.Update();
  EXPECT_TRUE(form.ReadinessLabel->text().startsWith("Leggibile"))
      << form.ReadinessLabel->text().toStdString();
  for (QPushButton* b : {form.PrintButton, form.PdfButton}) {
    EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(b->toolTip().isEmpty()) << b->toolTip().toStdString();
  }
  QTest::mouseClick(form.PdfButton, Qt::LeftButton);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(std::filesystem::exists(pdf));
}

// In a build without a reader the line says so in the preview's neutral grey, and the label
// prints: nothing was found wrong with it.
TEST_F(PrintForm, WithoutAReaderTheLineSaysSoAndTheLabelPrints) {
  const auto dir = FreshTestFolder("printnoreader");
  TPrintForm form;
  form.SheetCombo->setCurrentIndex(SheetIndex(form, "3x8-70x37"));
  form.CheckSymbol = [](const PrintRequest& r, const LabelPlan&) {
    // What CheckPicture gives where no reader is linked (readback/no_reader.cpp).
    readback::Readiness readiness;
    readiness.Code = ToUtf8(r.Code);
    readiness.ReaderAvailable = false;
    readiness.Readable = false;
    readiness.Reason = "controllo non disponibile in questa versione";
    return SymbolCheckOf(readiness);
  };
  for (const char16_t* code : {u"5901234123457", u"5901234123458"}) {
    form.SetCode(code);
    form.Update();
    EXPECT_EQ(form.ReadinessLabel->text(),
              QString::fromUtf8("Controllo di leggibilità non disponibile in questa versione"));
    EXPECT_EQ(form.ReadinessLabel->palette().color(QPalette::WindowText), QColor(96, 96, 96));
    EXPECT_TRUE(form.PrintButton->isEnabled());
    EXPECT_TRUE(form.PdfButton->isEnabled());
    EXPECT_TRUE(form.PdfButton->toolTip().isEmpty());
  }
  const auto pdf = dir / "etichette.pdf";
  form.ChoosePdfName = [&pdf](QWidget*) { return QString::fromStdString(pdf.string()); };
  QTest::mouseClick(form.PdfButton, Qt::LeftButton);
  EXPECT_TRUE(std::filesystem::exists(pdf));
}

// The kind chosen in the main window comes along: the label draws it, the figures name it, its
// rule refuses what it cannot draw.
TEST_F(PrintForm, PrintsTheKindChosen) {
  TPrintForm form;
  form.SheetCombo->setCurrentIndex(SheetIndex(form, "3x8-70x37"));
  form.SetCode(u"01234565+12", Symbology::UpcE);
  form.Update();
  EXPECT_TRUE(form.ProblemLabel->text().isEmpty()) << form.ProblemLabel->text().toStdString();
  EXPECT_TRUE(form.AchievedLabel->text().startsWith("UPC-E su etichette di 70 × 37 mm"))
      << form.AchievedLabel->text().toStdString();
  EXPECT_TRUE(form.ReadinessLabel->text().startsWith("Leggibile: 01234565+12"))
      << form.ReadinessLabel->text().toStdString();
  std::vector<Drawing> pages;
  ASSERT_FALSE(ComposePages(form.Request(), 600, &pages));
  ASSERT_EQ(pages.size(), 1u);
  const gfx::Bitmap crop =
      testing::CropMm(*RasterizePage(pages.front(), 600), form.Request().Sheet.Cell(0), 600);
  const std::optional<testing::FamilyRead> read = testing::ReadFamilyWithZxing(crop, true);
  if (testing::kHaveZxing) {
    ASSERT_TRUE(read);
    EXPECT_EQ(read->format, "UPC-E");
    EXPECT_EQ(read->text, "01234565 12");
  }
  form.SetCode(u"123456000001", Symbology::UpcE);
  form.Update();
  EXPECT_TRUE(form.ProblemLabel->text().contains("non si comprime"))
      << form.ProblemLabel->text().toStdString();
  EXPECT_FALSE(form.PrintButton->isEnabled());
  // A GS1 kind, as the "Etichette" tile can bring it: planned by its own rules, printed, read
  // back as its kind with its content.
  form.SetCode(u"(01)05901234123457(10)L1", Symbology::Gs1_128);
  form.Update();
  EXPECT_TRUE(form.ProblemLabel->text().isEmpty()) << form.ProblemLabel->text().toStdString();
  EXPECT_TRUE(form.AchievedLabel->text().startsWith("GS1-128 su etichette di 70 × 37 mm"))
      << form.AchievedLabel->text().toStdString();
  EXPECT_TRUE(form.PrintButton->isEnabled());
  EXPECT_TRUE(form.PdfButton->isEnabled());
  pages.clear();
  ASSERT_FALSE(ComposePages(form.Request(), 600, &pages));
  ASSERT_EQ(pages.size(), 1u);
  if (testing::kHaveZxing) {
    const std::optional<testing::SymbolReading> gs1 = testing::ReadGs1WithZxing(
        testing::CropMm(*RasterizePage(pages.front(), 600), form.Request().Sheet.Cell(0), 600));
    ASSERT_TRUE(gs1);
    EXPECT_EQ(gs1->Identifier, "]C1");
    EXPECT_EQ(gs1->Text, "010590123412345710L1");
  }
}

// The grade line under the figures, driven through its printer choice. At 100 % and 600 dpi
// (8 dots, X = 0,339 mm) a laser prints the symbol as drawn: A. Plain-paper inkjet spreads
// 0,09 mm: V = 1 - 2 x 0,09 / 0,339 = 0,47, C. A 203-dpi thermal printer puts the 600-dpi
// drawing on its own dots, 2,7 a module, every edge rounded to one of them: edges off by up to
// a dot (0,37 module) leave V near 0,25, below GS1's 1,5.
TEST_F(PrintForm, GradeLineFollowsThePrinterChosen) {
  TPrintForm form;
  form.show();
  form.SheetCombo->setCurrentIndex(SheetIndex(form, "3x8-70x37"));
  form.SetCode(u"5901234123457");
  ClickRadio(form.SizingMagnification);
  form.MagnificationEdit->setValue(100);
  form.Update();
  QComboBox* printer = form.Grade->PrinterCombo;
  EXPECT_EQ(printer->count(), 5);
  struct Case {
    const char* printer;
    const char* line;
    bool passes;
  } const cases[] = {
      {"laser 600 dpi", "Grado previsto A (4,0) /06/670", true},
      {"getto d'inchiostro su carta comune",
       "Grado previsto C (2,0) /06/670 · limitato da: decodificabilità", true},
      {"termico 203 dpi", "Grado previsto D (1,0) /06/670 · limitato da: decodificabilità", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    const int index = printer->findText(QString::fromUtf8(c.printer));
    ASSERT_GE(index, 0);
    // As a user picks it: the list opened by the keyboard, the item chosen.
    printer->setFocus();
    printer->setCurrentIndex(index);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.Grade->isVisible());
    EXPECT_EQ(form.Grade->Text().toStdString(), c.line);
    ASSERT_TRUE(form.Grade->Result());
    EXPECT_EQ(form.Grade->Result()->Passes(), c.passes);
    EXPECT_EQ(form.Grade->toolTip().indexOf(QStringLiteral("sotto il minimo GS1 di 1,5")) >= 0,
              !c.passes);
  }
  // The printer stays chosen as the label changes: a larger X spreads less.
  form.MagnificationEdit->setValue(150);
  form.Update();
  EXPECT_TRUE(form.ProblemLabel->text().isEmpty()) << form.ProblemLabel->text().toStdString();
  EXPECT_EQ(form.Grade->Printer().Option, "termico-203");
  EXPECT_TRUE(form.Grade->Text().startsWith(QStringLiteral("Grado previsto")));
}

// "QR Code GS1 Digital Link accanto al codice": each label carries the EAN and the QR Code of its
// GTIN side by side, both read from the label as printed.
TEST_F(PrintForm, PutsTheDigitalLinkQrBesideTheCode) {
  TPrintForm form;
  form.SheetCombo->setCurrentIndex(SheetIndex(form, "3x8-70x37"));
  form.SetCode(u"5901234123457");
  QCheckBox* check = form.findChild<QCheckBox*>(QStringLiteral("QrCheck"));
  ASSERT_NE(check, nullptr);
  EXPECT_FALSE(check->isChecked());
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
  EXPECT_TRUE(check->isChecked());
  form.Update();
  EXPECT_TRUE(form.ProblemLabel->text().isEmpty()) << form.ProblemLabel->text().toStdString();
  EXPECT_TRUE(form.ReadinessLabel->text().startsWith("Leggibile"))
      << form.ReadinessLabel->text().toStdString();
  std::vector<Drawing> pages;
  ASSERT_FALSE(ComposePages(form.Request(), 600, &pages));
  ASSERT_EQ(pages.size(), 1u);
  const gfx::Bitmap crop =
      testing::CropMm(*RasterizePage(pages.front(), 600), form.Request().Sheet.Cell(0), 600);
  if (!testing::kHaveZxing) return;
  const std::optional<testing::FamilyRead> ean = testing::ReadFamilyWithZxing(crop, false);
  ASSERT_TRUE(ean);
  EXPECT_EQ(ean->text, "5901234123457");
  const std::optional<testing::SymbolReading> qr = testing::ReadGs1WithZxing(crop);
  ASSERT_TRUE(qr);
  EXPECT_EQ(qr->Identifier, "]Q1");
  EXPECT_EQ(qr->Text, "https://id.gs1.org/01/05901234123457");
}

// Every field and button has its letter; Tab goes down the settings column in the order they
// show, then along the buttons; Escape closes the window.
TEST_F(PrintForm, KeysFollowTheScreenAndEscapeCloses) {
  TPrintForm form;
  form.SetCode(u"5901234123457");
  form.SheetCombo->setCurrentIndex(form.CustomIndex());
  form.SizingMagnification->setChecked(true);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // Each focusable control, in the order Tab reaches it, lies below or right of the previous.
  form.SizingFit->setFocus();
  QWidget* previous = QApplication::focusWidget();
  int reached = 1;
  while (reached < 40) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (now == form.SizingFit || !now) break;
    ++reached;
    const QPoint a = previous->mapTo(&form, QPoint());
    const QPoint b = now->mapTo(&form, QPoint());
    // The next row down, or further right on the same row.
    EXPECT_TRUE(b.y() > a.y() + 2 || (std::abs(b.y() - a.y()) <= 6 && b.x() > a.x()))
        << previous->objectName().toStdString() << " -> " << now->objectName().toStdString();
    previous = now;
    if (now == form.CloseButton) break;
  }
  EXPECT_EQ(previous, form.CloseButton);
  EXPECT_GE(reached, 20);
  // Letters: Alt+N to the name, Alt+P to the price, Alt+C to the copies.
  const struct {
    Qt::Key key;
    QWidget* field;
  } letters[] = {{Qt::Key_N, form.NameEdit},
                 {Qt::Key_P, form.PriceEdit},
                 {Qt::Key_C, form.CopiesEdit},
                 {Qt::Key_L, form.ColumnsEdit}};
  for (const auto& l : letters) {
    QTest::keyClick(&form, l.key, Qt::AltModifier);
    EXPECT_TRUE(l.field->hasFocus() || l.field->isAncestorOf(QApplication::focusWidget()))
        << l.field->objectName().toStdString();
  }
  for (QPushButton* b : {form.PrintButton, form.PdfButton, form.CloseButton})
    EXPECT_TRUE(b->text().contains('&')) << b->text().toStdString();
  QTest::keyClick(form.NameEdit, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
}

// The window keeps its shape as its fields fill: neither its size nor the place of a field
// changes when lines of figures come, go or wrap, or another sheet shows other details.
TEST_F(PrintForm, KeepsItsShapeAsTheFieldsFill) {
  TPrintForm form;
  form.SetCode(u"5901234123457");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QApplication::processEvents();
  const QSize size = form.size();
  QWidget* fields[] = {form.NameEdit,   form.PriceEdit,  form.QrCheck,     form.SheetCombo,
                       form.CopiesEdit, form.StartEdit,  form.OffsetXEdit, form.PrintButton,
                       form.PdfButton,  form.CloseButton};
  auto places = [&] {
    std::vector<QRect> where;
    for (QWidget* w : fields) where.emplace_back(w->mapTo(&form, QPoint()), w->size());
    return where;
  };
  const std::vector<QRect> before = places();
  // Every field filled, a problem shown and gone, each kind of sheet.
  form.NameEdit->setText(
      QString::fromUtf8("Biscotti al cioccolato fondente extra, confezione da "
                        "dodici pezzi, senza glutine"));
  form.PriceEdit->setText("12,49");
  form.QrCheck->setChecked(true);
  ClickRadio(form.SizingMagnification);
  form.MagnificationEdit->setValue(200);
  form.CopiesEdit->setValue(60);
  form.StartEdit->setValue(4);
  form.OffsetXEdit->setValue(1.5);
  form.OffsetYEdit->setValue(-0.5);
  for (int sheet : {form.CustomIndex(), form.RollIndex(), 0}) {
    form.SheetCombo->setCurrentIndex(sheet);
    form.RollWidthEdit->setValue(20);  // too small for the symbol: the problem line shows
    form.Update();
    QApplication::processEvents();
    EXPECT_EQ(form.size(), size) << sheet;
    EXPECT_EQ(places(), before) << sheet;
  }
  EXPECT_FALSE(form.ProblemLabel->text().isEmpty() && form.AchievedLabel->text().isEmpty());
}

// The price prints larger than the name, below it, and both still fit the label.
TEST(PriceLine, PrintsLargerThanTheName) {
  for (const char* sheet : {"3x8-70x37", "2x7-99.1x38.1", "rotolo"}) {
    SCOPED_TRACE(sheet);
    PrintRequest r;
    r.Code = u"5901234123457";
    r.Name = u"Caff\u00e8 macinato";
    r.Price = u"1,99";
    r.Sizing = LabelSizing::Fit;
    r.Sheet = std::string(sheet) == "rotolo" ? RollTemplate(40, 27.5) : *FindSheet(sheet);
    std::vector<Drawing> pages;
    const Error e = ComposePages(r, 300, &pages);
    ASSERT_FALSE(e) << e.message();
    ASSERT_FALSE(pages.empty());
    const GlyphRun* name = nullptr;
    const GlyphRun* price = nullptr;
    for (const GlyphRun& g : pages.front().Glyphs) {
      if (!g.AsText) continue;
      if (g.Text == r.Name) name = &g;
      if (g.Text.find(u"1,99") != std::u16string::npos) price = &g;
    }
    ASSERT_TRUE(name && price);
    // On the small roll label there is no room for it: both at one size, the label still printed.
    EXPECT_NEAR(price->Size / name->Size, std::string(sheet) == "rotolo" ? 1.0 : kPriceLineScale,
                1e-9);
    EXPECT_GT(price->Baseline, name->Baseline + name->Size);
    const Box cell = r.Sheet.Cell(0);
    EXPECT_LT(price->Baseline, cell.Bottom);
  }
}

TEST(PriceLine, WritesPricesTheItalianWay) {
  const struct {
    const char16_t* typed;
    const char16_t* line;
  } cases[] = {{u"1,99", u"\u20ac 1,99"},
               {u"1.99", u"\u20ac 1,99"},
               {u"\u20ac1,9", u"\u20ac 1,90"},
               {u"12 \u20ac", u"\u20ac 12,00"},
               {u"", u""},
               {u"  ", u""}};
  for (const auto& c : cases) EXPECT_EQ(PriceLine(c.typed), std::u16string(c.line));
  for (const char16_t* bad : {u"1,2,3", u",5", u"1,", u"-1", u"abc", u"1,999", u"1e3"})
    EXPECT_FALSE(PriceLine(bad)) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
}

}  // namespace
}  // namespace codicebarre
