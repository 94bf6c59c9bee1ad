#pragma once
// The list window: a price list's rows in a table (code, kind, add-on, name, price), the columns
// chosen by the header's titles, each row's verdict as the command line's labels give it, the
// copies of each row, the rows to print chosen and filtered; "Stampa etichette…" opens the print
// window with the chosen rows. A code mended in the table is checked again; the file is never
// written. The columns chosen for a file name and the recent lists are kept in the print window's
// settings file.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "cli/row_rule.h"
#include "lists/list.h"
#include "util/error.h"
#include "windows/print/print_job.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace codicebarre {

class TPrintForm;

class TListForm : public QDialog {
 public:
  explicit TListForm(QWidget* parent = nullptr);

  // Reads the list (a text list or a workbook's first visible sheet); false with the reason
  // shown in ProblemLabel when it cannot be read.
  bool Open(const QString& file);
  QString File() const { return file_; }

  // The table's columns.
  enum Column { kPrint, kLine, kCode, kKind, kAddOn, kName, kPrice, kCopies, kVerdict, kColumns };

  // The rows to print: ticked, shown by the filter and valid.
  std::vector<PrintItem> ChosenItems() const;
  int RefusedCount() const;

  // "Stampa etichette…": the print window with the chosen rows, modal; opened is called with it
  // before it shows (a test drives it there).
  void PrintClick();
  std::function<void(TPrintForm& form)> PrintWindowOpened;

  // The recent lists, newest first (the settings file).
  static QStringList RecentLists();

  // Controls.
  QLabel* FileLabel;
  QComboBox* CodeColumnCombo;
  QComboBox* NameColumnCombo;
  QComboBox* PriceColumnCombo;
  QComboBox* KindColumnCombo;
  QComboBox* AddOnColumnCombo;
  QLineEdit* FilterEdit;
  QTableWidget* Table;
  QLabel* CountLabel;
  QLabel* ProblemLabel;
  QPushButton* AllButton;
  QPushButton* NoneButton;
  QPushButton* PrintButton;
  QPushButton* CloseButton;

 private:
  struct Row {
    lists::ListLine line;
    cli::RowSymbol symbol;
  };
  void Reload();  // the rows read again with the columns chosen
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
};

// The file dialog for a list, then the list window, modal towards parent; file: the list to
// open without asking (a file dropped on the main window).
void ShowListWindow(QWidget* parent, const QString& file = QString());

}  // namespace codicebarre
