#pragma once
// The print window: the current code on labels, as it will print. What (the symbol's size, a name
// and a price line), where (an A4 template, a custom sheet, a roll label), how many and from which
// free label (picked on the page), the printer and its offset; "Stampa…" through Qt's print
// dialog, "Esporta PDF" the same pages to a file. Its choices are kept between runs; the offset
// is kept for each printer.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/drawing.h"
#include "engine/label_design/label_design.h"
#include "engine/page.h"
#include "engine/symbology/resolve.h"
#include "output/label_job.h"
#include "platform/queue_driver.h"
#include "windows/grade/grade_line.h"
#include "windows/print/print_job.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTimer;

namespace codicebarre {

class TLabelDesigner;

// The page as it will print, the cells outlined, the labels before the first free one greyed; a
// click on a cell makes it the first free label.
class PagePreview : public QWidget {
 public:
  explicit PagePreview(QWidget* parent = nullptr);
  // The page (nothing: the empty sheet), its sheet and the first free label.
  void SetPage(const SheetTemplate& sheet, std::optional<Drawing> page, int start);
  // Where a cell is drawn, in the widget.
  QRectF CellRect(int index) const;
  // Fields of the design that cannot be drawn: their boxes in the label (mm) and reasons, marked
  // in red in the labels from the first free one, count of them (the page's labels).
  struct Mark {
    Box Field;
    QString Reason;
  };
  void SetMarks(std::vector<Mark> marks, int labels);
  const std::vector<Mark>& Marks() const { return marks_; }
  std::function<void(int cell)> CellClicked;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRectF PageRect() const;
  void Render();
  SheetTemplate sheet_;
  std::optional<Drawing> page_;
  int start_ = 0;
  QImage picture_;  // the page at the widget's scale
  std::vector<Mark> marks_;
  int marked_ = 0;
};

class TPrintForm : public QDialog {
 public:
  explicit TPrintForm(QWidget* parent = nullptr);
  ~TPrintForm() override;

  // Prints code (as the preview draws it); returns when the window closes.
  // The code as the kind chosen in the main window (nothing: Automatico).
  void ShowCode(const std::u16string& code, SymbologyChoice chosen = std::nullopt);
  void SetCode(const std::u16string& code, SymbologyChoice chosen = std::nullopt);
  // A list's rows instead (the list window): each with its code, name, price and copies; the
  // window's own name, price and copies then do not apply. title names the list.
  void SetList(std::vector<PrintItem> items, const QString& title);
  void ShowList(std::vector<PrintItem> items, const QString& title);

  // The request the widgets make, and the pages it gives at the current printer's resolution.
  PrintRequest Request() const;
  double Dpi() const { return dpi_; }
  // Redraws the page and the figures now (the widgets ask for it when the window is idle).
  void Update();

  // "Stampa…": chooses the printer (Qt's print dialog), then prints. Replaceable, so that a test
  // picks the printer without a dialog: true to print.
  std::function<bool(QPrinter& printer)> ChoosePrinter;
  void PrintClick();
  // "Esporta PDF": the file's name (empty: cancelled). Replaceable likewise.
  std::function<QString(QWidget* parent)> ChoosePdfName;
  // The file for a print dialog's "print to file" that names none (Windows'); empty: not printed.
  std::function<QString(QWidget* parent)> ChoosePrintFileName;
  void ExportClick();
  // "Apri…" and "Salva modello…": the file's name (empty: cancelled). Replaceable likewise.
  std::function<QString(QWidget* parent)> ChooseDesignToOpen;
  std::function<QString(QWidget* parent)> ChooseDesignToSave;
  void OpenDesignClick();
  void SaveDesignClick();
  // Opens a .etichetta file as the current design; false (the design as it was) with the reason,
  // in Italian.
  bool OpenDesign(const QString& file, QString* why);
  // The current design.
  const design::LabelDesign& Design() const { return design_; }
  void SetDesign(const design::LabelDesign& design);
  static constexpr int kRecentDesigns = 8;
  // "Progetta…": the designer, beside this window, of the current design (a built-in layout
  // becomes its fields: the symbol, the name and the price); nothing until it is first opened.
  void DesignClick();
  TLabelDesigner* Designer() const { return designer_; }
  // Reads the label's symbol back for the line under the figures (SymbolReadiness). Replaceable,
  // so that a test gives the answer of a build without a reader.
  std::function<SymbolCheck(const PrintRequest& request, const LabelPlan& plan)> CheckSymbol;
  // The printer the next print goes to (its offset shown), by name; empty for the system's
  // default.
  void SetPrinter(const QString& name);
  QString PrinterName() const { return printer_; }

  // Controls.
  QLabel* CodeLabel;
  QRadioButton* SizingFit;
  QRadioButton* SizingMagnification;
  QRadioButton* SizingModule;
  QSpinBox* MagnificationEdit;
  QDoubleSpinBox* ModuleEdit;
  QLineEdit* NameEdit;
  QLineEdit* PriceEdit;
  QCheckBox* QrCheck;  // the GS1 Digital Link QR Code beside the code
  // "Modello": the built-in designs, then the designs opened or saved lately (their files).
  QComboBox* DesignCombo;
  QPushButton* OpenDesignButton;  // "Apri…": a .etichetta file
  QPushButton* SaveDesignButton;  // "Salva modello…"
  QPushButton* DesignButton;      // "Progetta…": the designer of the current design
  QLabel* DesignLabel;            // what the design is: its name, its file, its fields
  QComboBox* SheetCombo;          // the templates, then "Foglio personalizzato", then "Rotolo"
  QStackedWidget* SheetDetails;
  QDoubleSpinBox* PageWidthEdit;
  QDoubleSpinBox* PageHeightEdit;
  QSpinBox* ColumnsEdit;
  QSpinBox* RowsEdit;
  QDoubleSpinBox* LabelWidthEdit;
  QDoubleSpinBox* LabelHeightEdit;
  QDoubleSpinBox* LeftEdit;
  QDoubleSpinBox* TopEdit;
  QDoubleSpinBox* GapXEdit;
  QDoubleSpinBox* GapYEdit;
  QDoubleSpinBox* RollWidthEdit;
  QDoubleSpinBox* RollHeightEdit;
  QSpinBox* CopiesEdit;
  QCheckBox* WholeSheetCheck;  // "Foglio intero": as many copies as the sheet has free labels
  QSpinBox* StartEdit;         // from 1, as the labels are counted on the page
  QLabel* PrinterLabel;
  // How the printer takes the labels: pages through its driver, or a label language sent raw
  // (kept for each printer; decided by the driver where its PPD says, chosen for a raw queue).
  QComboBox* LanguageCombo;
  QComboBox* HeadDpiCombo;  // the label printer's head: 203, 300 or 600 dpi
  QDoubleSpinBox* OffsetXEdit;
  QDoubleSpinBox* OffsetYEdit;
  QLabel* AchievedLabel;
  QLabel* ReadinessLabel;
  GradeLine* Grade;  // the grade predicted for the label's symbol, with its printer's kind
  QLabel* ProblemLabel;
  PagePreview* Preview;
  QPushButton* PrintButton;
  QPushButton* PdfButton;
  QPushButton* CloseButton;
  QScrollArea* Scroll;  // everything but the buttons: scrolls on a screen smaller than the window

  int CustomIndex() const;  // SheetCombo's "Foglio personalizzato"
  int RollIndex() const;    // SheetCombo's "Rotolo"; the makers' sheets follow it

  static constexpr const char* kErrorBox = "PrintFormError";
  static constexpr const char* kDoneBox = "PrintFormDone";

 private:
  void Changed();  // a widget changed: save, and redraw once idle
  void SheetChanged();
  void LoadSettings();
  void SaveSettings() const;
  void ShowMessage(const char* name, bool error, const QString& text);
  QString OffsetKey() const;
  // The language the labels go to the printer in; nothing: pages through Qt.
  std::optional<LabelLanguage> Language() const;
  double HeadDpi() const;
  void PrinterSetupChanged();  // the language or the head changed: the resolution and the line
  void ShowPrinterLine();
  void DesignChosen();  // DesignCombo's entry: a built-in design, or a recent file
  void AddRecent(const QString& file);
  void FillDesignCombo(const QString& current);
  void ShowDesignLine();
  void DesignReplaced();                 // another design is the current one: the designer edits it
  design::LabelDesign EditableDesign();  // the current design as fields

  std::vector<SheetTemplate> makerSheets_;  // SheetCombo's entries after "Rotolo"
  QTimer* idle_;
  QString printer_;
  platform::QueueDriver driver_;  // the printer's, as its PPD says
  double dpi_ = kDefaultPrintDpi;
  bool loading_ = false;
  SymbologyChoice chosen_;        // the kind the code is drawn as
  Symbol symbol_;                 // the code resolved (SetCode)
  std::vector<PrintItem> items_;  // a list's labels; empty: the one code
  design::LabelDesign design_;    // the "Modello"
  QString designFile_;            // its file, when it came from one or was saved to one
  QStringList recent_;            // the designs' files, the latest first
  int designIndex_ = 0;           // DesignCombo's entry before the last choice
  bool designEdited_ = false;     // changed in the designer since it was chosen or saved
  TLabelDesigner* designer_ = nullptr;
};

// The print window for the code, modal towards parent; returns when it closes.
void ShowPrintWindow(QWidget* parent, const std::u16string& code,
                     SymbologyChoice chosen = std::nullopt);

}  // namespace codicebarre
