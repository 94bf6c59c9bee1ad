// The list window through its real widgets: a workbook's and a CSV's rows with the columns chosen
// by their titles, each row's verdict, rows mended, chosen and filtered, and 40 labels printed into
// a PDF through the print window's "Esporta PDF", every label read back.
#include "windows/list/list_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/gs1_numbering.h"
#include "engine/page.h"
#include "tests/support/decode.h"
#include "tests/support/labels.h"
#include "tests/support/scratch.h"
#include "tests/windows/list/list_fixture.h"
#include "util/unicode.h"
#include "windows/print/print_form.h"

namespace codicebarre {
namespace {

class ListForm : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::FreshTestFolder("listform");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString((dir_ / "settings").string()));
    list_ = dir_ / "listino.csv";
    testing::WriteFortyList(list_);
  }
  QString List() const { return QString::fromStdString(list_.string()); }
  std::filesystem::path dir_, list_;
};

QString Cell(const TListForm& form, int row, int column) {
  return form.Table->item(row, column)->text();
}

// The row whose code cell reads code.
int RowOf(const TListForm& form, const QString& code) {
  for (int i = 0; i < form.Table->rowCount(); ++i)
    if (Cell(form, i, TListForm::kCode) == code) return i;
  return -1;
}

// Types into a cell as a user does: the editor opened, the text typed, Enter.
void TypeInto(TListForm& form, int row, int column, const QString& text) {
  if (!form.isVisible()) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  form.Table->setCurrentCell(row, column);
  form.Table->editItem(form.Table->item(row, column));
  auto* editor = form.Table->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the delegate commits on a queued call
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the editor gone
}

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The workbook LibreOffice wrote: columns by their titles, the numbers of the code column as
// codes (a UPC-A's lost leading 0 put back, and said), prices with their two decimals.
TEST_F(ListForm, ReadsAWorkbookWithColumnsByTitle) {
  TListForm form;
  ASSERT_TRUE(form.Open(CODICEBARRE_LISTS_DATA "/listino_libreoffice.xlsx"))
      << form.ProblemLabel->text().toStdString();
  EXPECT_EQ(form.CodeColumnCombo->currentText(), "1: Codice");
  EXPECT_EQ(form.NameColumnCombo->currentText(), "2: Nome");
  EXPECT_EQ(form.PriceColumnCombo->currentText(), "3: Prezzo");
  ASSERT_EQ(form.Table->rowCount(), 6);
  EXPECT_EQ(form.RefusedCount(), 0);
  const int upc = RowOf(form, "36000291452");
  ASSERT_GE(upc, 0);
  EXPECT_TRUE(Cell(form, upc, TListForm::kVerdict).contains("zeri iniziali aggiunti"))
      << Cell(form, upc, TListForm::kVerdict).toStdString();
  EXPECT_TRUE(Cell(form, upc, TListForm::kVerdict).startsWith("Valida: 036000291452"));
  EXPECT_EQ(Cell(form, upc, TListForm::kKind), "EAN-13");  // as Automatico draws it
  EXPECT_EQ(Cell(form, upc, TListForm::kName), QString::fromUtf8("Tè verde"));
  EXPECT_EQ(Cell(form, upc, TListForm::kPrice), "10,00");
  const std::vector<PrintItem> items = form.ChosenItems();
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[2].Code, u"036000291452");
}

// A workbook's sheets in the sheet choice, the hidden one named so, the first visible chosen;
// another sheet chosen shows its rows, and back.
TEST_F(ListForm, SwitchesTheWorkbooksSheet) {
  for (const char* name : {"/listino_libreoffice.ods", "/listino_openpyxl.xlsx"}) {
    SCOPED_TRACE(name);
    TListForm form;
    ASSERT_TRUE(form.Open(QStringLiteral(CODICEBARRE_LISTS_DATA) + QLatin1String(name)));
    EXPECT_FALSE(form.SheetCombo->isHidden());
    ASSERT_EQ(form.SheetCombo->count(), 2);
    EXPECT_EQ(form.SheetCombo->itemText(0), "Listino");
    EXPECT_EQ(form.SheetCombo->itemText(1), "Note (nascosto)");
    EXPECT_EQ(form.SheetCombo->currentIndex(), 0);
    EXPECT_EQ(form.Table->rowCount(), 6);
    form.SheetCombo->setCurrentIndex(1);
    EXPECT_EQ(form.CodeColumnCombo->currentText(), "1: solo per l'ufficio");
    EXPECT_EQ(form.Table->rowCount(), 0);  // its one row holds no digit: a title
    form.SheetCombo->setCurrentIndex(0);
    EXPECT_EQ(form.CodeColumnCombo->currentText(), "1: Codice");
    ASSERT_EQ(form.Table->rowCount(), 6);
    EXPECT_EQ(form.RefusedCount(), 0);
  }
  // A text list has no sheets.
  TListForm form;
  ASSERT_TRUE(form.Open(List()));
  EXPECT_TRUE(form.SheetCombo->isHidden());
}

// Writes a list of rows rows in the forty list's columns, every 97th code refused.
void WriteLongList(const std::filesystem::path& file, int rows) {
  std::ofstream out(file, std::ios::binary);
  out << "Articolo;Codice EAN;Prezzo\n";
  const std::vector<std::string> codes = testing::FortyCodes();
  for (int i = 0; i < rows; ++i)
    out << "Articolo " << i << ';' << (i % 97 == 5 ? std::string("80A12") : codes[i % 40]) << ';'
        << i % 50 << ",99\n";
}

// Every cell of the table, row by row.
std::vector<QString> TableText(const TListForm& form) {
  std::vector<QString> cells;
  for (int i = 0; i < form.Table->rowCount(); ++i)
    for (int c = 0; c < TListForm::kColumns; ++c) cells.push_back(Cell(form, i, c));
  return cells;
}

// A long list is checked on the worker thread: Open comes back at once, a progress bar and
// "Annulla" show, the window answers meanwhile, and the rows are those of a check in place.
TEST_F(ListForm, ChecksALongListOnTheWorkerAsInPlace) {
  const auto file = dir_ / "lungo.csv";
  WriteLongList(file, 6000);
  TListForm inPlace;
  inPlace.SetInPlaceLimits(SIZE_MAX, SIZE_MAX);
  ASSERT_TRUE(inPlace.Open(QString::fromStdString(file.string())));
  EXPECT_FALSE(inPlace.Checking());
  ASSERT_EQ(inPlace.Table->rowCount(), 6000);
  EXPECT_EQ(inPlace.RefusedCount(), 62);

  TListForm form;
  form.show();
  ASSERT_TRUE(form.Open(QString::fromStdString(file.string())));
  EXPECT_TRUE(form.Checking());
  EXPECT_TRUE(form.ProgressBar->isVisible());
  EXPECT_TRUE(form.CancelButton->isVisible());
  EXPECT_FALSE(form.PrintButton->isEnabled());
  QTest::keyClicks(form.FilterEdit, "Articolo 59");  // typed while the rows are checked
  ASSERT_TRUE(form.WaitChecked(20000));
  EXPECT_FALSE(form.ProgressBar->isVisible());
  EXPECT_FALSE(form.CancelButton->isVisible());
  EXPECT_EQ(TableText(form), TableText(inPlace));
  EXPECT_EQ(form.RefusedCount(), 62);
  int shown = 0;
  for (int i = 0; i < form.Table->rowCount(); ++i) shown += !form.Table->isRowHidden(i);
  EXPECT_EQ(shown, 111);  // "Articolo 59", "Articolo 590".."599", "Articolo 5900".."5999"
  EXPECT_TRUE(form.PrintButton->isEnabled());
}

// "Annulla" stops the check of 100 000 rows: the window says so and keeps what it had shown;
// choosing a column checks the list again, whole.
TEST_F(ListForm, CancelsALongCheck) {
  const auto file = dir_ / "centomila.csv";
  WriteLongList(file, 100000);
  TListForm form;
  form.show();
  ASSERT_TRUE(form.Open(QString::fromStdString(file.string())));
  ASSERT_TRUE(form.Checking());
  QTest::mouseClick(form.CancelButton, Qt::LeftButton);
  EXPECT_FALSE(form.Checking());
  EXPECT_FALSE(form.ProgressBar->isVisible());
  EXPECT_LT(form.Table->rowCount(), 100000);
  EXPECT_TRUE(form.ProblemLabel->text().startsWith("Controllo annullato"))
      << form.ProblemLabel->text().toStdString();
  QCoreApplication::processEvents();  // a late report of the stopped check changes nothing
  EXPECT_FALSE(form.Checking());
  // Closed while checking: the worker is stopped, nothing is left behind.
  {
    TListForm other;
    ASSERT_TRUE(other.Open(QString::fromStdString(file.string())));
    EXPECT_TRUE(other.Checking());
  }
  form.PriceColumnCombo->setCurrentIndex(0);
  ASSERT_TRUE(form.WaitChecked(60000));
  EXPECT_EQ(form.Table->rowCount(), 100000);
  EXPECT_EQ(form.RefusedCount(), 1031);
  EXPECT_FALSE(form.ProblemLabel->isVisible());
}

// The files of a folder by name, with their bytes.
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[QString::fromStdU16String(entry.path().filename().u16string()).toStdString()] =
        Bytes(entry.path());
  return files;
}

// "Salva immagini…": a folder and PNG chosen in its dialog, one file per valid row, the same
// names and bytes as the command line's --batch writes, each read back; saved again, the files
// are kept and each row says so, unless "Sostituisci" is ticked.
TEST_F(ListForm, SavesImagesAsTheBatchDoes) {
  TListForm form;
  ASSERT_TRUE(form.Open(List()));
  const auto folder = dir_ / "immagini";
  std::filesystem::create_directory(folder);
  bool opened = false;
  auto fill = [&](bool replace) {
    form.SaveDialogOpened = [&, replace](TSaveImagesDialog& dialog) {
      opened = true;
      QTimer::singleShot(0, &dialog, [&dialog, &folder, replace] {
        dialog.FolderEdit->setText(QString::fromStdString(folder.string()));
        dialog.FormatCombo->setCurrentIndex(dialog.FormatCombo->findText("PNG (*.png)"));
        dialog.ReplaceCheck->setChecked(replace);
        QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
      });
    };
  };
  fill(false);
  QTest::mouseClick(form.SaveImagesButton, Qt::LeftButton);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(form.ProblemLabel->text().startsWith("Salvate 40 immagini"))
      << form.ProblemLabel->text().toStdString();
  const std::map<std::string, std::string> files = FolderFiles(folder);
  ASSERT_EQ(files.size(), 40u);
  const std::vector<std::string> codes = testing::FortyCodes();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto file =
        folder / QStringLiteral("Prodotto n. %1, caffè.png").arg(i + 1).toStdU16String();
    const std::optional<gfx::Bitmap> picture = testing::ReadImageWithStb(file);
    ASSERT_TRUE(picture) << file;
    const std::optional<std::string> got = testing::DecodeWithZxing(*picture);
    ASSERT_TRUE(got) << file;
    EXPECT_TRUE(testing::SameNumber(*got, codes[i])) << *got;
  }
  // The command line's files for the same list: the same names, the same bytes.
  const auto cliFolder = dir_ / "riga_di_comando";
  std::filesystem::create_directory(cliFolder);
  QProcess cli;
  cli.start(QStringLiteral(CODICEBARRE_CLI),
            {QStringLiteral("--batch"), List(), QStringLiteral("--columns"), QStringLiteral("2,1"),
             QStringLiteral("-f"), QStringLiteral("png"), QStringLiteral("-d"),
             QString::fromStdString(cliFolder.string())});
  ASSERT_TRUE(cli.waitForFinished(20000));
  EXPECT_EQ(FolderFiles(cliFolder), files);

  // Again: the files are kept, each row says why.
  fill(false);
  QTest::mouseClick(form.SaveImagesButton, Qt::LeftButton);
  EXPECT_TRUE(form.ProblemLabel->text().startsWith("Salvate 0 immagini"))
      << form.ProblemLabel->text().toStdString();
  EXPECT_TRUE(form.ProblemLabel->text().contains("40 non salvate: riga 2: "));
  fill(true);
  QTest::mouseClick(form.SaveImagesButton, Qt::LeftButton);
  EXPECT_TRUE(form.ProblemLabel->text().startsWith("Salvate 40 immagini"))
      << form.ProblemLabel->text().toStdString();
  EXPECT_EQ(FolderFiles(folder), files);
  // A folder that is not there: said, nothing written.
  EXPECT_TRUE(
      form.SaveImages(QString::fromStdString((dir_ / "manca").string()), FileKind::Png, false)
          .contains("non c'è"));
}

// "Nuovi GTIN…": a prefix the engine refuses keeps the dialog open with the reason; a company
// prefix, a count and a list of the numbers used fill the window with the new numbers, valid,
// as --new-gtins gives them.
TEST_F(ListForm, NewGtinsDialogFillsTheRows) {
  const auto used = dir_ / "usati.csv";
  std::ofstream(used, std::ios::binary) << "00000;vecchio\n8001234000028;altro\n";
  TListForm form;
  ASSERT_TRUE(form.Open(List()));
  QString refusal;
  form.NewGtinsDialogOpened = [&](TNewGtinsDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&] {
      QTest::keyClicks(dialog.PrefixEdit, "2001234");  // restricted circulation: no company's
      QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
      EXPECT_TRUE(dialog.isVisible());
      refusal = dialog.ProblemLabel->text();
      dialog.PrefixEdit->clear();
      QTest::keyClicks(dialog.PrefixEdit, "8001234");
      dialog.CountSpin->setValue(4);
      dialog.UsedEdit->setText(QString::fromStdString(used.string()));
      QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
      if (dialog.isVisible()) {  // refused again: said, and closed so the test goes on
        ADD_FAILURE() << dialog.ProblemLabel->text().toStdString();
        dialog.reject();
      }
    });
  };
  QTest::mouseClick(form.NewGtinsButton, Qt::LeftButton);
  EXPECT_FALSE(refusal.isEmpty());
  std::vector<std::string> expected;
  ASSERT_FALSE(gs1::NewGtin13s("8001234", 4, {"00000", "8001234000028"}, &expected));
  ASSERT_EQ(form.Table->rowCount(), 4);
  EXPECT_EQ(form.RefusedCount(), 0);
  EXPECT_EQ(form.CodeColumnCombo->currentText(), "1: GTIN");
  EXPECT_TRUE(form.File().isEmpty());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Cell(form, i, TListForm::kCode).toStdString(), expected[i]);
    EXPECT_EQ(Cell(form, i, TListForm::kVerdict).toStdString(), "Valida: " + expected[i]);
  }
  EXPECT_EQ(expected[0].substr(0, 12), "800123400001");  // 00000 used
  EXPECT_EQ(expected[1].substr(0, 12), "800123400003");  // 00002 used
  EXPECT_EQ(form.ChosenItems().size(), 4u);
}

// A long save shows its progress with the rest of the window off; "Annulla" stops it, the
// files written so far whole and no temporary left behind.
TEST_F(ListForm, CancelsALongSave) {
  const auto file = dir_ / "lungo.csv";
  WriteLongList(file, 6000);
  TListForm form;
  form.SetInPlaceLimits(SIZE_MAX, SIZE_MAX);
  form.show();
  ASSERT_TRUE(form.Open(QString::fromStdString(file.string())));
  const auto folder = dir_ / "molte";
  std::filesystem::create_directory(folder);
  bool busy = false;
  QTimer::singleShot(0, &form, [&] {
    busy = form.Saving() && form.ProgressBar->isVisible() && !form.Table->isEnabled() &&
           !form.CloseButton->isEnabled() && form.CancelButton->isEnabled();
    QTest::mouseClick(form.CancelButton, Qt::LeftButton);
  });
  const QString said =
      form.SaveImages(QString::fromStdString(folder.string()), FileKind::Bmp, false);
  EXPECT_TRUE(busy);
  EXPECT_TRUE(said.contains("salvataggio annullato")) << said.toStdString();
  EXPECT_FALSE(form.Saving());
  EXPECT_TRUE(form.Table->isEnabled());
  EXPECT_TRUE(form.CloseButton->isEnabled());
  EXPECT_FALSE(form.ProgressBar->isVisible());
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++files;
    EXPECT_EQ(entry.path().extension(), ".bmp") << entry.path();
  }
  EXPECT_GT(files, 0u);
  EXPECT_LT(files, 5938u);  // the valid rows
  const std::optional<gfx::Bitmap> first = testing::ReadImageWithStb(folder / "Articolo 0.bmp");
  ASSERT_TRUE(first);
  EXPECT_TRUE(testing::DecodeWithZxing(*first));
}

// A file that is no list: refused in Italian, nothing shown.
TEST_F(ListForm, RefusesWhatIsNoList) {
  TListForm form;
  EXPECT_FALSE(form.Open(QString::fromStdString((dir_ / "manca.csv").string())));
  EXPECT_TRUE(form.ProblemLabel->text().startsWith("Impossibile leggere l'elenco"));
  const auto fake = dir_ / "finto.xlsx";
  std::ofstream(fake, std::ios::binary) << "PK\x03\x04 non una cartella di lavoro";
  EXPECT_FALSE(form.Open(QString::fromStdString(fake.string())));
  EXPECT_TRUE(form.ProblemLabel->text().startsWith("Impossibile leggere l'elenco"))
      << form.ProblemLabel->text().toStdString();
  EXPECT_EQ(form.Table->rowCount(), 0);
}

// The 41 rows, one refused with its reason; 40 labels through the print window's "Esporta PDF",
// each read back in the list's order; the list file untouched.
TEST_F(ListForm, PrintsFortyLabelsThroughThePrintWindow) {
  const std::string before = Bytes(list_);
  TListForm form;
  ASSERT_TRUE(form.Open(List()));
  EXPECT_EQ(form.CodeColumnCombo->currentText(), "2: Codice EAN");
  EXPECT_EQ(form.NameColumnCombo->currentText(), "1: Articolo");
  EXPECT_EQ(form.PriceColumnCombo->currentText(), "3: Prezzo");
  ASSERT_EQ(form.Table->rowCount(), 41);
  EXPECT_EQ(form.RefusedCount(), 1);
  const int bad = RowOf(form, "80A12");
  ASSERT_EQ(bad, 17);
  const QString verdict = Cell(form, bad, TListForm::kVerdict);
  EXPECT_TRUE(verdict.startsWith("Rifiutata: ") && verdict.size() > 15) << verdict.toStdString();
  EXPECT_EQ(Cell(form, bad, TListForm::kLine), "19");  // the header is line 1
  EXPECT_EQ(form.CountLabel->text(), "41 righe, 1 rifiutate; 40 scelte, 40 etichette");

  const auto pdf = dir_ / "etichette.pdf";
  QString shownTitle;
  form.PrintWindowOpened = [&](TPrintForm& print) {
    print.ChoosePdfName = [&pdf](QWidget*) { return QString::fromStdString(pdf.string()); };
    QTimer::singleShot(0, &print, [&print, &shownTitle] {
      shownTitle = print.CodeLabel->text();
      // The name, the price and the copies are each row's.
      EXPECT_FALSE(print.NameEdit->isEnabled());
      EXPECT_FALSE(print.CopiesEdit->isEnabled());
      QTest::mouseClick(print.PdfButton, Qt::LeftButton);
      print.CloseButton->click();
    });
  };
  QTest::mouseClick(form.PrintButton, Qt::LeftButton);
  EXPECT_EQ(shownTitle, "listino.csv: 40 etichette");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(Bytes(list_), before);

  TPrintForm print;  // the same settings: the same sheet
  const SheetTemplate sheet = print.Request().Sheet;
  const int cells = sheet.LabelsPerPage();
  ASSERT_GT(cells, 0);
  const int pages = (40 + cells - 1) / cells;
  EXPECT_EQ(testing::PdfPageCount(pdf), pages);
  const std::vector<std::string> codes = testing::FortyCodes();
  const std::string text = testing::PdfText(pdf);
  EXPECT_NE(text.find("Prodotto n. 40, caffè"), std::string::npos);
  EXPECT_NE(text.find("€ 40,07"), std::string::npos) << text;
  EXPECT_EQ(text.find("Cioccolato"), std::string::npos);
  int read = 0;
  for (int p = 0; p < pages; ++p) {
    const std::optional<gfx::Bitmap> page = testing::RenderPdfPage(pdf, p + 1, 300);
    ASSERT_TRUE(page);
    for (int c = 0; c < cells && p * cells + c < 40; ++c) {
      const std::size_t index = static_cast<std::size_t>(p * cells + c);
      const std::optional<std::string> got =
          testing::DecodeWithZxing(testing::CropMm(*page, sheet.Cell(c), 300));
      ASSERT_TRUE(got) << "etichetta " << index + 1;
      EXPECT_TRUE(testing::SameNumber(*got, codes[index])) << *got << " " << codes[index];
      ++read;
    }
  }
  EXPECT_EQ(read, 40);
}

// A code mended in the table is checked again; the copies, the ticks and the filter choose what
// prints.
TEST_F(ListForm, MendsChoosesAndFiltersRows) {
  TListForm form;
  ASSERT_TRUE(form.Open(List()));
  const int bad = RowOf(form, "80A12");
  ASSERT_GE(bad, 0);
  TypeInto(form, bad, TListForm::kCode, "4006381333931");
  EXPECT_EQ(form.RefusedCount(), 0);
  EXPECT_EQ(Cell(form, bad, TListForm::kVerdict).toStdString(), "Valida: 4006381333931");
  EXPECT_EQ(Cell(form, bad, TListForm::kCode).toStdString(), "4006381333931");
  ASSERT_EQ(form.ChosenItems().size(), 41u);
  EXPECT_EQ(form.ChosenItems()[17].Code, u"4006381333931");
  EXPECT_EQ(form.ChosenItems()[17].Name, u"Cioccolato fondente");
  EXPECT_EQ(form.ChosenItems()[17].Price, u"3,10");
  // Mended wrong again: refused again.
  TypeInto(form, bad, TListForm::kCode, "12");
  EXPECT_EQ(form.RefusedCount(), 1);
  EXPECT_TRUE(Cell(form, bad, TListForm::kVerdict).startsWith("Rifiutata: "));
  // A price that is no amount of money refuses the row, said.
  TypeInto(form, 0, TListForm::kPrice, "due euro");
  EXPECT_TRUE(Cell(form, 0, TListForm::kVerdict).startsWith("Rifiutata: prezzo"))
      << Cell(form, 0, TListForm::kVerdict).toStdString();
  TypeInto(form, 0, TListForm::kPrice, "1,50");
  EXPECT_EQ(form.RefusedCount(), 1);

  TypeInto(form, 1, TListForm::kCopies, "3");
  TypeInto(form, 2, TListForm::kCopies, "zero");  // not a number: one copy
  EXPECT_EQ(Cell(form, 2, TListForm::kCopies), "1");
  EXPECT_EQ(form.CountLabel->text(), "41 righe, 1 rifiutate; 40 scelte, 42 etichette");
  EXPECT_EQ(form.ChosenItems()[1].Copies, 3);

  QTest::keyClicks(form.FilterEdit, "N. 1,");  // any case
  int shown = 0;
  for (int i = 0; i < form.Table->rowCount(); ++i) shown += !form.Table->isRowHidden(i);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(form.ChosenItems().size(), 1u);
  form.FilterEdit->clear();
  QTest::mouseClick(form.NoneButton, Qt::LeftButton);
  EXPECT_TRUE(form.ChosenItems().empty());
  EXPECT_FALSE(form.PrintButton->isEnabled());
  // A tick by a click on its box.
  QTableWidgetItem* tick = form.Table->item(5, TListForm::kPrint);
  tick->setCheckState(Qt::Checked);
  ASSERT_EQ(form.ChosenItems().size(), 1u);
  EXPECT_EQ(form.ChosenItems()[0].Code, FromUtf8(testing::FortyCodes()[5]));
  QTest::mouseClick(form.AllButton, Qt::LeftButton);
  EXPECT_EQ(form.ChosenItems().size(), 40u);
}

// The columns chosen for a file name come back the next time, the recent lists too; a broken
// settings file gives the choice by titles.
TEST_F(ListForm, RemembersColumnsAndRecentLists) {
  {
    TListForm form;
    ASSERT_TRUE(form.Open(List()));
    form.NameColumnCombo->setCurrentIndex(0);  // "(nessuna)"
    form.PriceColumnCombo->setCurrentIndex(form.PriceColumnCombo->findData(4));
    EXPECT_EQ(Cell(form, 0, TListForm::kName), "");
    EXPECT_EQ(Cell(form, 0, TListForm::kPrice), "0");
  }
  {
    TListForm form;
    ASSERT_TRUE(form.Open(List()));
    EXPECT_EQ(form.NameColumnCombo->currentText(), "(nessuna)");
    EXPECT_EQ(form.PriceColumnCombo->currentText(), "4: Scorta");
    EXPECT_EQ(TListForm::RecentLists().value(0), QFileInfo(List()).absoluteFilePath());
  }
  // Garbage in the file: the defaults.
  const QString ini = QSettings(QSettings::IniFormat, QSettings::UserScope,
                                QStringLiteral("codicebarre"), QStringLiteral("stampa"))
                          .fileName();
  std::ofstream(ini.toStdString(), std::ios::binary | std::ios::trunc) << "\x01\xff[[[=\n=";
  TListForm form;
  ASSERT_TRUE(form.Open(List()));
  EXPECT_EQ(form.NameColumnCombo->currentText(), "1: Articolo");
  EXPECT_EQ(form.PriceColumnCombo->currentText(), "3: Prezzo");
  EXPECT_EQ(form.Table->rowCount(), 41);
}

}  // namespace
}  // namespace codicebarre
