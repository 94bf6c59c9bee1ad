#pragma once
// The list window: a price list's rows in a table (code, kind, add-on, name, price), the columns
// chosen by the header's titles, each row's verdict as the command line's labels give it, the
// copies of each row, the rows to print chosen and filtered; "Stampa etichette…" opens the print
// window with the chosen rows. A code mended in the table is checked again; the file is never
// written. The columns chosen for a file name and the recent lists are kept in the print window's
// settings file. A workbook's sheet is chosen among its sheets. A long list is checked on a
// worker thread, with a progress bar and "Annulla", the window answering meanwhile.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/row_rule.h"
#include "lists/list.h"
#include "output/formats.h"
#include "util/error.h"
#include "windows/print/print_job.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class QPushButton;
class QTableWidget;
class QTimer;

namespace codicebarre {

class TPrintForm;

// "Nuovi GTIN": the lowest new GTIN-13 of a GS1 Company Prefix, as the command line's
// --new-gtins PREFISSO --count N [--used ELENCO] gives them (engine/gs1_numbering.h).
class TNewGtinsDialog : public QDialog {
 public:
  explicit TNewGtinsDialog(QWidget* parent = nullptr);
  // The numbers made when "Crea" was accepted.
  const std::vector<std::string>& Gtins() const { return gtins_; }

  QLineEdit* PrefixEdit;      // the company prefix, 7 to 12 digits
  QSpinBox* CountSpin;        // how many
  QLineEdit* UsedEdit;        // a list of the numbers used (a number a line), or empty
  QPushButton* BrowseButton;  // the file dialog for it
  QLabel* ProblemLabel;       // why nothing was made; the dialog stays open
  QPushButton* OkButton;
  QPushButton* CancelButton;

 private:
  void Make();
  std::vector<std::string> gtins_;
};

// "Salva immagini": the folder and the kind of file of one picture per chosen row.
class TSaveImagesDialog : public QDialog {
 public:
  explicit TSaveImagesDialog(QWidget* parent = nullptr);
  QString Folder() const;
  FileKind Kind() const;
  bool Replace() const;

  QLineEdit* FolderEdit;
  QPushButton* BrowseButton;  // the system's folder chooser
  QComboBox* FormatCombo;     // BMP, PNG, SVG, PDF, EPS, as the command line's --format
  QCheckBox* ReplaceCheck;    // --overwrite: existing files are replaced; else kept, said
  QPushButton* OkButton;
  QPushButton* CancelButton;
};

class TListForm : public QDialog {
 public:
  explicit TListForm(QWidget* parent = nullptr);
  ~TListForm() override;

  // Reads the list (a text list or a workbook's first visible sheet); false with the reason
  // shown in ProblemLabel when it cannot be read.
  bool Open(const QString& file);
  QString File() const { return file_; }

  // A list longer than this many rows (a sheet's rows, or a text list's bytes over
  // kInPlaceBytes) is checked on the worker thread; a shorter one before Open returns.
  static constexpr std::size_t kInPlaceRows = 2000;
  static constexpr std::size_t kInPlaceBytes = 64 * 1024;
  // Other limits (a test checks one list both ways).
  void SetInPlaceLimits(std::size_t rows, std::size_t bytes) {
    inPlaceRows_ = rows;
    inPlaceBytes_ = bytes;
  }
  // The rows are being checked or put in the table (ProgressBar, CancelButton shown).
  bool Checking() const { return checking_; }
  // Waits, the events going on, until the check is over or ms have passed; true when over.
  bool WaitChecked(int ms);

  // The table's columns.
  enum Column { kPrint, kLine, kCode, kKind, kAddOn, kName, kPrice, kCopies, kVerdict, kColumns };

  // The rows to print: ticked, shown by the filter and valid.
  std::vector<PrintItem> ChosenItems() const;
  std::vector<int> ChosenRows() const;
  int RefusedCount() const;

  // "Stampa etichette…": the print window with the chosen rows, modal; opened is called with it
  // before it shows (a test drives it there).
  void PrintClick();
  std::function<void(TPrintForm& form)> PrintWindowOpened;

  // "Salva immagini…": one file per chosen row (ticked, shown, valid) in a folder, named,
  // drawn and written as the command line's --batch writes them (its names from the name
  // column or the code, counters for names taken, files written whole or not at all, an existing
  // file kept unless replace); the rows' copies are not files. The summary is shown and
  // returned. opened is called with the dialog before it shows (a test fills it there).
  void SaveImagesClick();
  // A long save shows its progress; "Annulla" (or Esc) stops it, the files written so far kept.
  QString SaveImages(const QString& folder, FileKind kind, bool replace);
  bool Saving() const { return saving_; }
  std::function<void(TSaveImagesDialog& dialog)> SaveDialogOpened;

  // A list of codes made in the window, one a row under the title "GTIN" (no file: nothing
  // is remembered for it); what "Nuovi GTIN…" fills the window with.
  void ShowCodes(const std::vector<std::string>& codes, const QString& title);
  // "Nuovi GTIN…": the dialog, then its numbers in the window. opened as above.
  void NewGtinsClick();
  std::function<void(TNewGtinsDialog& dialog)> NewGtinsDialogOpened;

  // The recent lists, newest first (the settings file).
  static QStringList RecentLists();

  // Controls.
  QLabel* FileLabel;
  QComboBox* SheetCombo;  // a workbook's sheets, hidden ones said so; hidden for a text list
  QComboBox* CodeColumnCombo;
  QComboBox* NameColumnCombo;
  QComboBox* PriceColumnCombo;
  QComboBox* KindColumnCombo;
  QComboBox* AddOnColumnCombo;
  QLineEdit* FilterEdit;
  QTableWidget* Table;
  QLabel* CountLabel;
  QLabel* ProblemLabel;
  QProgressBar* ProgressBar;
  QPushButton* CancelButton;  // "Annulla": the check stops, the rows checked so far are kept
  QPushButton* AllButton;
  QPushButton* NoneButton;
  QPushButton* PrintButton;
  QPushButton* SaveImagesButton;
  QPushButton* NewGtinsButton;
  QPushButton* CloseButton;

 private:
  // What the table shows of a row's check.
  struct Verdict {
    std::string kind, addOn, text;
    bool valid = false;  // the code and the price
  };
  struct Row {
    lists::ListLine line;
    cli::RowSymbol symbol;
    Verdict verdict;
  };
  // A check of the whole list, made on the worker thread or in place: the same rows either way.
  struct CheckResult {
    std::vector<Row> rows;
    Error readError;
    bool cancelled = false;
  };
  struct CheckSource {
    std::filesystem::path path;
    std::shared_ptr<const lists::Sheet> sheet;
    lists::ListLayout layout;
  };
  static void Judge(Row* row);  // the row's check and verdict from its line
  static CheckResult CheckRows(const CheckSource& source, const std::atomic<bool>& cancel,
                               const std::function<void(std::size_t, std::size_t)>& progress);

  void reject() override;   // not while saving: then it stops the saving
  void SetBusy(bool busy);  // every control but "Annulla" off while the images are saved
  bool ShowSheet(std::shared_ptr<const lists::Sheet> sheet);  // titles, columns, rows
  void SheetChosen();
  void Reload();  // the rows read again with the columns chosen
  void StopCheck();
  void Checked(CheckResult result);  // the check's rows into the table, in steps
  void FillStep();
  void CheckOver(const QString& said);
  void FillRow(int index);
  void Check(int index);  // the row's verdict from its line
  void Filter();
  void Counted();
  void CellChanged(int row, int column);
  lists::ListLayout Layout() const;
  void SaveColumns() const;
  void LoadColumns();

  QString file_;
  std::vector<std::string> titles_;  // the first row's fields
  std::size_t widest_ = 0;
  std::shared_ptr<const lists::Sheet> sheet_;
  std::vector<Row> rows_;
  bool filling_ = false;
  std::vector<lists::SheetInfo> sheets_;
  // The check under way: its thread, its stop flag, which reload it is (a later one makes its
  // late reports void), and the rows put in the table so far.
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  unsigned generation_ = 0;
  bool checking_ = false;
  std::size_t filled_ = 0;
  Error readError_;
  bool cancelled_ = false;
  QTimer* fillTimer_;
  bool saving_ = false;
  bool stopSaving_ = false;
  std::size_t inPlaceRows_ = kInPlaceRows;
  std::size_t inPlaceBytes_ = kInPlaceBytes;
};

// The file dialog for a list, then the list window, modal towards parent; file: the list to
// open without asking (a file dropped on the main window).
void ShowListWindow(QWidget* parent, const QString& file = QString());
// "Nuovi GTIN…" from the main window: the dialog, then the list window with its numbers.
void ShowNewGtinsWindow(QWidget* parent);

}  // namespace codicebarre
