// The print window's "Modello" through its real widgets: a built-in design chosen and exported,
// its labels read back; a design saved and reopened drawing the same page; a broken or newer file
// refused in Italian with nothing lost; the recent designs kept in the window's settings file;
// "Foglio intero".
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/page.h"
#include "tests/support/decode.h"
#include "tests/support/labels.h"
#include "tests/support/scratch.h"
#include "windows/print/label_designer.h"
#include "windows/print/print_form.h"

namespace codicebarre {
namespace {

using testing::FreshTestFolder;
namespace fs = std::filesystem;

class DesignForm : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = FreshTestFolder("designform");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(settings_.string()));
    // Under the locale of an Italian desktop too, as the program finds it at start.
    before_ = std::setlocale(LC_ALL, nullptr);
    if (Italian()) {
      std::setlocale(LC_ALL, "it_IT.UTF-8");
      QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }
  }
  void TearDown() override {
    std::setlocale(LC_ALL, before_.c_str());
    QLocale::setDefault(QLocale::system());
  }
  virtual bool Italian() const { return false; }
  fs::path settings_;
  std::string before_;
};

class DesignFormItalian : public DesignForm {
 protected:
  bool Italian() const override { return true; }
};

int Choose(TPrintForm& form, const char* design) {
  const int at = form.DesignCombo->findData(QString::fromLatin1(design));
  form.DesignCombo->setCurrentIndex(at);
  form.Update();
  return at;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path Export(TPrintForm& form, const fs::path& pdf) {
  form.ChoosePdfName = [&pdf](QWidget*) { return QString::fromStdString(pdf.string()); };
  QTest::mouseClick(form.PdfButton, Qt::LeftButton);
  return pdf;
}

void Roll(TPrintForm& form, double w, double h) {
  form.SheetCombo->setCurrentIndex(form.RollIndex());
  form.RollWidthEdit->setValue(w);
  form.RollHeightEdit->setValue(h);
}

TEST_F(DesignForm, BuiltInDesignsPrintLabelsThatReadBack) {
  if (!testing::kHaveZxing) GTEST_SKIP() << "needs zxing-cpp";
  const fs::path dir = FreshTestFolder("designpdf");
  {
    // EAN + its GS1 Digital Link QR Code, from the combo.
    TPrintForm form;
    form.SetCode(u"5901234123457");
    form.SheetCombo->setCurrentIndex(form.SheetCombo->findData("3x8-70x37"));
    ASSERT_GE(Choose(form, "ean-qr"), 0);
    EXPECT_TRUE(form.PdfButton->isEnabled()) << form.ProblemLabel->text().toStdString();
    const fs::path pdf = Export(form, dir / "ean-qr.pdf");
    ASSERT_TRUE(fs::exists(pdf));
    const std::optional<gfx::Bitmap> page = testing::RenderPdfPage(pdf, 1, 300);
    ASSERT_TRUE(page);
    const Box cell = FindSheet("3x8-70x37")->Cell(0);
    const gfx::Bitmap crop = testing::CropMm(*page, cell, 300);
    EXPECT_EQ(testing::DecodeWithZxing(crop).value_or(""), "5901234123457");
    const std::optional<testing::SymbolReading> qr = testing::ReadGs1WithZxing(
        testing::CropMm(*page, {cell.Left + 35, cell.Top, cell.Right, cell.Bottom}, 300));
    ASSERT_TRUE(qr);
    EXPECT_NE(qr->Text.find("01/05901234123457"), std::string::npos) << qr->Text;
  }
  {
    // GS1's logistic label on an A6 roll label: both GS1-128 read back with their AIs.
    TPrintForm form;
    form.SetCode(u"(00)376104250021234569(02)05901234123457(37)12(10)L12(15)271231",
                 Symbology::Gs1_128);
    ASSERT_GE(Choose(form, "logistica"), 0);
    // On a 70 × 37 label it is refused, said.
    form.SheetCombo->setCurrentIndex(form.SheetCombo->findData("3x8-70x37"));
    form.Update();
    EXPECT_FALSE(form.PdfButton->isEnabled());
    EXPECT_TRUE(form.ProblemLabel->text().contains("il modello è per etichette di 105 × 148 mm"))
        << form.ProblemLabel->text().toStdString();
    Roll(form, 105, 148);
    form.Update();
    ASSERT_TRUE(form.PdfButton->isEnabled()) << form.ProblemLabel->text().toStdString();
    const fs::path pdf = Export(form, dir / "logistica.pdf");
    const std::optional<gfx::Bitmap> page = testing::RenderPdfPage(pdf, 1, 300);
    ASSERT_TRUE(page);
    const auto sscc = testing::ReadGs1WithZxing(testing::CropMm(*page, {0, 105, 105, 146}, 300));
    const auto other = testing::ReadGs1WithZxing(testing::CropMm(*page, {0, 65, 105, 105}, 300));
    ASSERT_TRUE(sscc && other);
    EXPECT_EQ(sscc->Text, "00376104250021234569");
    EXPECT_EQ(other->Text,
              "02059012341234573712\x1D"
              "10L12\x1D"
              "15271231");
  }
}

TEST_F(DesignForm, TheWholeSheetFillsEveryFreeLabel) {
  const fs::path dir = FreshTestFolder("designwhole");
  TPrintForm form;
  form.SetCode(u"5901234123457");
  form.SheetCombo->setCurrentIndex(form.SheetCombo->findData("3x8-70x37"));
  form.NameEdit->setText("Pasta");
  form.StartEdit->setValue(4);
  QTest::mouseClick(form.WholeSheetCheck, Qt::LeftButton, {},
                    QPoint(8, form.WholeSheetCheck->height() / 2));
  ASSERT_TRUE(form.WholeSheetCheck->isChecked());
  EXPECT_FALSE(form.CopiesEdit->isEnabled());
  EXPECT_EQ(form.Request().Copies, 21);
  const fs::path pdf = Export(form, dir / "intero.pdf");
  EXPECT_EQ(testing::PdfPageCount(pdf), 1);
  const std::string text = testing::PdfText(pdf);
  std::size_t n = 0;
  for (std::size_t at = text.find("Pasta"); at != std::string::npos;
       at = text.find("Pasta", at + 1))
    ++n;
  EXPECT_EQ(n, 21u);
  // Kept for the next run.
  TPrintForm again;
  EXPECT_TRUE(again.WholeSheetCheck->isChecked());
}

// Saved, reopened (in this window and the next run's, from the recent designs): the same page.
void SavedDesignReopensToTheSamePage(const fs::path& settings) {
  const fs::path dir = FreshTestFolder("designsave");
  const fs::path file = dir / "pallet è.etichetta";
  std::string before;
  {
    TPrintForm form;
    form.SetCode(u"(00)376104250021234569(02)05901234123457(37)12(10)L12(15)271231",
                 Symbology::Gs1_128);
    Roll(form, 105, 148);
    Choose(form, "logistica");
    before = Bytes(Export(form, dir / "prima.pdf"));
    ASSERT_FALSE(before.empty());
    form.ChooseDesignToSave = [&file](QWidget*) {
      return QString::fromStdString(file.string()).chopped(10);  // the extension is added
    };
    QTest::mouseClick(form.SaveDesignButton, Qt::LeftButton);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(form.DesignCombo->currentData().toString().toStdString(), file.string());
  }
  {
    TPrintForm form;  // the next run: the saved design is the current one, and listed
    form.SetCode(u"(00)376104250021234569(02)05901234123457(37)12(10)L12(15)271231",
                 Symbology::Gs1_128);
    EXPECT_EQ(form.DesignCombo->currentData().toString().toStdString(), file.string());
    form.Update();
    EXPECT_EQ(Bytes(Export(form, dir / "dopo.pdf")), before);
    // Back to a built-in one and opened again with "Apri…".
    Choose(form, "standard");
    form.ChooseDesignToOpen = [&file](QWidget*) { return QString::fromStdString(file.string()); };
    QTest::mouseClick(form.OpenDesignButton, Qt::LeftButton);
    form.Update();
    EXPECT_EQ(Bytes(Export(form, dir / "riaperto.pdf")), before);
  }
  (void)settings;
}

TEST_F(DesignForm, ASavedDesignReopensToTheSamePage) {
  SavedDesignReopensToTheSamePage(settings_);
}

TEST_F(DesignFormItalian, ASavedDesignReopensToTheSamePageUnderTheItalianLocale) {
  if (std::setlocale(LC_ALL, nullptr) != std::string("it_IT.UTF-8"))
    GTEST_SKIP() << "it_IT.UTF-8 missing: scripts/install-deps.sh makes it";
  SavedDesignReopensToTheSamePage(settings_);
}

TEST_F(DesignForm, ABrokenOrNewerFileIsRefusedAndNothingIsLost) {
  const fs::path dir = FreshTestFolder("designbad");
  const struct {
    const char* name;
    std::string text;
    const char* said;
  } cases[] = {
      {"rotto.etichetta", "{\"versione\": 1, \"campi\": [", ""},
      {"nuovo.etichetta", "{\"versione\": 2, \"larghezza\": 70, \"altezza\": 37, \"campi\": []}",
       "versione"},
      {"vuoto.etichetta", "", ""},
  };
  TPrintForm form;
  form.SetCode(u"5901234123457");
  Choose(form, "ean-qr");
  const design::LabelDesign was = form.Design();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / c.name;
    std::ofstream(file, std::ios::binary) << c.text;
    form.ChooseDesignToOpen = [&file](QWidget*) { return QString::fromStdString(file.string()); };
    QTest::mouseClick(form.OpenDesignButton, Qt::LeftButton);
    auto* box = form.findChild<QMessageBox*>(TPrintForm::kErrorBox);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().startsWith("Impossibile aprire il modello\n"))
        << box->text().toStdString();
    EXPECT_TRUE(box->text().contains(c.said)) << box->text().toStdString();
    box->close();
    EXPECT_EQ(form.Design(), was);
    EXPECT_EQ(form.DesignCombo->currentData().toString(), "ean-qr");
  }
  const fs::path missing = dir / "manca.etichetta";
  form.ChooseDesignToOpen = [&missing](QWidget*) {
    return QString::fromStdString(missing.string());
  };
  QTest::mouseClick(form.OpenDesignButton, Qt::LeftButton);
  EXPECT_EQ(form.Design(), was);
}

TEST_F(DesignForm, AMissingOrBrokenSettingsFileGivesTheDefaults) {
  {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "codicebarre", "stampa");
    s.setValue("modello", "/non/esiste.etichetta");
    s.setValue("modelli/recenti", QStringList{"/non/esiste.etichetta"});
    s.setValue("foglio_intero", "forse");
    s.setValue("modello_modificato", "{\"versione\": 1, \"campi\": [");
  }
  TPrintForm form;
  EXPECT_EQ(form.DesignCombo->currentData().toString(), "standard");
  EXPECT_TRUE(form.Design().Automatic);
  EXPECT_FALSE(form.WholeSheetCheck->isChecked());
  EXPECT_EQ(form.findChild<QMessageBox*>(TPrintForm::kErrorBox), nullptr);
}

// The designer through its real widgets: a text field added and written, dragged on the label
// (snapping to 0,5 mm), moved by the arrow keys (0,1 mm), undone and done again with Ctrl+Z and
// Ctrl+Y, saved and reopened: the same design, the same page.
void DesignerAddsDragsUndoesAndSaves() {
  const fs::path dir = FreshTestFolder("designer");
  const fs::path file = dir / "scaffale.etichetta";
  std::string printed;
  design::LabelDesign saved;
  {
    TPrintForm form;
    form.resize(1000, 700);
    form.show();
    form.SetCode(u"5901234123457");
    form.SheetCombo->setCurrentIndex(form.SheetCombo->findData("3x8-70x37"));
    form.NameEdit->setText("Pasta");
    form.PriceEdit->setText("1,29");
    QTest::mouseClick(form.DesignButton, Qt::LeftButton);
    TLabelDesigner* d = form.Designer();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    // The standard layout as fields: symbol, name, price; drawn, none refused.
    ASSERT_EQ(d->Design().Fields.size(), 3u);
    EXPECT_FALSE(d->Design().Automatic);
    // Opening it changes nothing: the window's design is the built-in one until the first edit.
    EXPECT_TRUE(form.Design().Automatic);
    EXPECT_FALSE(form.DesignLabel->text().contains("non salvato"));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(d->Refusal(i)) << i << ": " << *d->Refusal(i);
    EXPECT_TRUE(form.PdfButton->isEnabled()) << form.ProblemLabel->text().toStdString();

    d->KindCombo->setCurrentIndex(d->KindCombo->findText("Testo"));
    QTest::mouseClick(d->AddButton, Qt::LeftButton);
    ASSERT_EQ(d->Design().Fields.size(), 4u);
    EXPECT_EQ(d->Selected(), 3);
    EXPECT_EQ(d->FieldList->count(), 4);
    d->TextEdit->selectAll();
    QTest::keyClicks(d->TextEdit, "Lotto 42");
    QTest::keyClick(d->TextEdit, Qt::Key_Return);
    EXPECT_EQ(d->Design().Fields[3].Text, "Lotto 42");
    EXPECT_EQ(form.Design(), d->Design());  // the print window's page follows
    const design::Field added = d->Design().Fields[3];

    // Dragged 10,1 mm right and 4,1 mm down: it lands on the half millimetre.
    const double scale = d->View->Scale();
    ASSERT_GT(scale, 1);
    const QPoint from = d->View->FieldRect(3).center().toPoint() - QPoint(0, 1);
    const QPoint to = from + QPoint(static_cast<int>(std::lround(10.1 * scale)),
                                    static_cast<int>(std::lround(4.1 * scale)));
    QTest::mousePress(d->View, Qt::LeftButton, {}, from);
    QTest::mouseMove(d->View, (from + to) / 2);
    QTest::mouseMove(d->View, to);
    QTest::mouseRelease(d->View, Qt::LeftButton, {}, to);
    const design::Field dragged = d->Design().Fields[3];
    EXPECT_DOUBLE_EQ(dragged.LeftMm, added.LeftMm + 10);
    EXPECT_DOUBLE_EQ(dragged.TopMm, added.TopMm + 4);
    EXPECT_DOUBLE_EQ(dragged.WidthMm, added.WidthMm);
    // Its corner handle: resized, the corner on the half millimetre.
    const QPoint corner = d->View->FieldRect(3).bottomRight().toPoint();
    QTest::mousePress(d->View, Qt::LeftButton, {}, corner);
    QTest::mouseMove(d->View, corner + QPoint(static_cast<int>(std::lround(-5.2 * scale)), 0));
    QTest::mouseRelease(d->View, Qt::LeftButton, {},
                        corner + QPoint(static_cast<int>(std::lround(-5.2 * scale)), 0));
    EXPECT_DOUBLE_EQ(d->Design().Fields[3].WidthMm, added.WidthMm - 5);
    EXPECT_DOUBLE_EQ(d->Design().Fields[3].LeftMm, dragged.LeftMm);
    // Two arrow presses right, one up.
    d->View->setFocus();
    QTest::keyClick(d->View, Qt::Key_Right);
    QTest::keyClick(d->View, Qt::Key_Right);
    QTest::keyClick(d->View, Qt::Key_Up);
    EXPECT_NEAR(d->Design().Fields[3].LeftMm, dragged.LeftMm + 0.2, 1e-9);
    EXPECT_NEAR(d->Design().Fields[3].TopMm, dragged.TopMm - 0.1, 1e-9);

    // Ctrl+Z five times: the three keys, the resize, the drag; Ctrl+Y the drag again.
    for (int i = 0; i < 5; ++i) QTest::keyClick(d, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d->Design().Fields[3], added);
    EXPECT_EQ(form.Design(), d->Design());
    QTest::keyClick(d, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(d->Design().Fields[3], dragged);
    EXPECT_EQ(form.Design(), d->Design());
    // Removed and brought back.
    QTest::mouseClick(d->RemoveButton, Qt::LeftButton);
    EXPECT_EQ(d->Design().Fields.size(), 3u);
    QTest::mouseClick(d->UndoButton, Qt::LeftButton);
    ASSERT_EQ(d->Design().Fields.size(), 4u);
    EXPECT_EQ(d->Design().Fields[3], dragged);

    // Not saved yet: the next run finds the design as it was left.
    {
      TPrintForm next;
      EXPECT_EQ(next.Design(), d->Design());
      EXPECT_TRUE(next.DesignLabel->text().contains("non salvato"))
          << next.DesignLabel->text().toStdString();
    }
    // The name's field selected on the label, a text written before its value.
    QTest::mouseClick(d->View, Qt::LeftButton, {}, d->View->FieldRect(1).center().toPoint());
    ASSERT_EQ(d->Selected(), 1);
    QTest::keyClicks(d->BeforeEdit, "Articolo: ");
    QTest::keyClick(d->BeforeEdit, Qt::Key_Return);
    EXPECT_EQ(d->Design().Fields[1].Before, "Articolo: ");

    form.ChooseDesignToSave = [&file](QWidget*) { return QString::fromStdString(file.string()); };
    QTest::mouseClick(d->SaveButton, Qt::LeftButton);
    ASSERT_TRUE(fs::exists(file));
    saved = form.Design();
    form.Update();
    ASSERT_TRUE(form.PdfButton->isEnabled()) << form.ProblemLabel->text().toStdString();
    printed = Bytes(Export(form, dir / "progettata.pdf"));
    const std::string text = testing::PdfText(dir / "progettata.pdf");
    EXPECT_NE(text.find("Lotto 42"), std::string::npos) << text;
    EXPECT_NE(text.find("Articolo: Pasta"), std::string::npos) << text;
    EXPECT_NE(text.find("€ 1,29"), std::string::npos) << text;
  }
  TPrintForm again;
  again.SetCode(u"5901234123457");
  again.NameEdit->setText("Pasta");
  again.PriceEdit->setText("1,29");
  EXPECT_EQ(again.DesignCombo->currentData().toString().toStdString(), file.string());
  EXPECT_EQ(again.Design().Fields, saved.Fields);
  again.Update();
  EXPECT_EQ(Bytes(Export(again, dir / "riaperta.pdf")), printed);
  if (testing::kHaveZxing) {
    const std::optional<gfx::Bitmap> page = testing::RenderPdfPage(dir / "riaperta.pdf", 1, 300);
    ASSERT_TRUE(page);
    EXPECT_EQ(testing::DecodeWithZxing(testing::CropMm(*page, FindSheet("3x8-70x37")->Cell(0), 300))
                  .value_or(""),
              "5901234123457");
  }
}

TEST_F(DesignForm, TheDesignerAddsDragsUndoesAndSaves) {
  DesignerAddsDragsUndoesAndSaves();
}

TEST_F(DesignFormItalian, TheDesignerAddsDragsUndoesAndSavesUnderTheItalianLocale) {
  if (std::setlocale(LC_ALL, nullptr) != std::string("it_IT.UTF-8"))
    GTEST_SKIP() << "it_IT.UTF-8 missing: scripts/install-deps.sh makes it";
  DesignerAddsDragsUndoesAndSaves();
}

// A field that cannot be drawn is refused in place, the others drawn, and the page says which.
TEST_F(DesignForm, AFieldsRefusalIsShownInPlace) {
  TPrintForm form;
  form.SetCode(u"5901234123457");
  form.SheetCombo->setCurrentIndex(form.SheetCombo->findData("3x8-70x37"));
  QTest::mouseClick(form.DesignButton, Qt::LeftButton);
  TLabelDesigner* d = form.Designer();
  ASSERT_NE(d, nullptr);
  d->KindCombo->setCurrentIndex(d->KindCombo->findText("Testo"));
  QTest::mouseClick(d->AddButton, Qt::LeftButton);
  d->ColumnEdit->setText("lotto");  // a column the row has not
  QTest::keyClick(d->ColumnEdit, Qt::Key_Return);
  d->RotationCombo->setCurrentIndex(d->RotationCombo->findData(0));
  const int last = static_cast<int>(d->Design().Fields.size()) - 1;
  ASSERT_TRUE(d->Refusal(last));
  EXPECT_NE(d->Refusal(last)->find("lotto"), std::string::npos) << *d->Refusal(last);
  EXPECT_FALSE(d->Refusal(0));
  EXPECT_TRUE(
      d->ProblemLabel->text().startsWith(QStringLiteral("campo %1 (testo): ").arg(last + 1)))
      << d->ProblemLabel->text().toStdString();
  EXPECT_TRUE(d->Picture().has_value());  // the others drawn
  form.Update();
  EXPECT_FALSE(form.PdfButton->isEnabled());
  EXPECT_TRUE(form.ProblemLabel->text().contains("lotto"))
      << form.ProblemLabel->text().toStdString();
  // On the page too: the field's box marked in the labels with its reason, the rest drawn.
  ASSERT_EQ(form.Preview->Marks().size(), 1u);
  const design::Field f = d->Design().Fields[static_cast<std::size_t>(last)];
  EXPECT_EQ(form.Preview->Marks()[0].Field,
            (Box{f.LeftMm, f.TopMm, f.LeftMm + f.WidthMm, f.TopMm + f.HeightMm}));
  EXPECT_TRUE(form.Preview->Marks()[0].Reason.contains("lotto"));
  // A rotation the labels do not draw yet: refused by the design's check, marked as well.
  d->Select(0);
  d->RotationCombo->setCurrentIndex(d->RotationCombo->findData(90));
  ASSERT_TRUE(d->Refusal(0));
  form.Update();
  ASSERT_EQ(form.Preview->Marks().size(), 2u);
  EXPECT_TRUE(form.Preview->Marks()[0].Reason.contains("rotazione"))
      << form.Preview->Marks()[0].Reason.toStdString();
  // Mended: nothing marked, the page printable.
  QTest::mouseClick(d->UndoButton, Qt::LeftButton);
  d->Select(last);
  d->ColumnEdit->setText("nome");
  QTest::keyClick(d->ColumnEdit, Qt::Key_Return);
  form.Update();
  EXPECT_TRUE(form.Preview->Marks().empty());
  EXPECT_TRUE(form.PdfButton->isEnabled()) << form.ProblemLabel->text().toStdString();
}

}  // namespace
}  // namespace codicebarre
