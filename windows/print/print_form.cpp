#include "windows/print/print_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/check_digit.h"
#include "engine/sheets/maker_sheets.h"
#include "output/zpl.h"
#include "platform/desktop.h"
#include "util/decimal.h"
#include "windows/controls/decimal_spin_box.h"
#include "windows/controls/look.h"
#include "windows/print/drawing_painter.h"
#include "windows/print/label_designer.h"
#include "windows/print/label_printer.h"

namespace codicebarre {
namespace {

// The window's own settings file, apart from everything else of the program.
QSettings Settings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("codicebarre"),
                   QStringLiteral("stampa"));
}

// A number of the settings file as written there ("0.33"; by hand also "0,33"), read as the
// command line reads numbers; the fallback for a missing or unreadable one.
double Number(const QSettings& s, const QString& key, double fallback) {
  const QVariant value = s.value(key);
  if (!value.isValid()) return fallback;
  return ReadDecimal(value.toString().trimmed().toStdString()).value_or(fallback);
}

QDoubleSpinBox* MmEdit(const char* name, double least, double most, double value) {
  // Either decimal mark typed, a comma shown, whatever the system's locale.
  auto* edit = new TDecimalSpinBox;
  edit->setObjectName(name);
  edit->setRange(least, most);
  edit->setDecimals(2);
  edit->setSingleStep(0.5);
  edit->setSuffix(QStringLiteral(" mm"));
  edit->setValue(value);
  edit->setKeyboardTracking(false);
  return edit;
}

QSpinBox* CountEdit(const char* name, int least, int most, int value) {
  auto* edit = new TWholeSpinBox;  // digits only, whatever the system's locale
  edit->setObjectName(name);
  edit->setRange(least, most);
  edit->setValue(value);
  edit->setKeyboardTracking(false);
  return edit;
}

// A field's caption whose mnemonic (Alt and the underlined letter) takes the focus to it.
QLabel* Buddied(const QString& caption, QWidget* field) {
  auto* label = new QLabel(caption);
  label->setBuddy(field);
  return label;
}

QLabel* Wrapped(const char* name) {
  auto* label = new QLabel;
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// The resolution the printer prints at, or the default for none.
double ResolutionOf(const QString& printer) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
  if (info.isNull()) return kDefaultPrintDpi;
  QPrinter probe(info, QPrinter::HighResolution);
  return probe.resolution() > 0 ? probe.resolution() : kDefaultPrintDpi;
}

}  // namespace

PagePreview::PagePreview(QWidget* parent) : QWidget(parent) {
  setObjectName("Preview");
  setMinimumSize(220, 300);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Clic su un'etichetta: la prima libera del foglio"));
}

QSize PagePreview::sizeHint() const {
  return {400, 560};
}

void PagePreview::SetPage(const SheetTemplate& sheet, std::optional<Drawing> page, int start) {
  sheet_ = sheet;
  page_ = std::move(page);
  start_ = start;
  Render();
  update();
}

void PagePreview::SetMarks(std::vector<Mark> marks, int labels) {
  marks_ = std::move(marks);
  marked_ = labels;
  update();
}

QRectF PagePreview::PageRect() const {
  if (!(sheet_.PageWidthMm > 0) || !(sheet_.PageHeightMm > 0)) return {};
  const double room = 8;
  const double scale = std::min((width() - 2 * room) / sheet_.PageWidthMm,
                                (height() - 2 * room) / sheet_.PageHeightMm);
  if (!(scale > 0)) return {};
  const double w = sheet_.PageWidthMm * scale, h = sheet_.PageHeightMm * scale;
  return {(width() - w) / 2, (height() - h) / 2, w, h};
}

QRectF PagePreview::CellRect(int index) const {
  const QRectF page = PageRect();
  if (page.isEmpty()) return {};
  const double scale = page.width() / sheet_.PageWidthMm;
  const Box cell = sheet_.Cell(index);
  return {page.left() + cell.Left * scale, page.top() + cell.Top * scale,
          (cell.Right - cell.Left) * scale, (cell.Bottom - cell.Top) * scale};
}

void PagePreview::Render() {
  const QRectF page = PageRect();
  picture_ = QImage();
  if (page.isEmpty() || !page_) return;
  // Three dots for each pixel shown, smoothed down: thin bars stay visible as grey.
  const qreal ratio = devicePixelRatioF();
  const double dpi = page.width() * ratio * 3 / sheet_.PageWidthMm * 25.4;
  QImage big(static_cast<int>(std::ceil(page.width() * ratio * 3)),
             static_cast<int>(std::ceil(page.height() * ratio * 3)), QImage::Format_RGB32);
  if (big.isNull()) return;
  big.fill(Qt::white);
  {
    QPainter painter(&big);
    PaintDrawing(painter, *page_, dpi);
  }
  picture_ = big.scaled(static_cast<int>(std::lround(page.width() * ratio)),
                        static_cast<int>(std::lround(page.height() * ratio)), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
  picture_.setDevicePixelRatio(ratio);
}

void PagePreview::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Render();
}

void PagePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Mid));
  const QRectF page = PageRect();
  if (page.isEmpty()) return;
  painter.fillRect(page.translated(2, 2), QColor(0, 0, 0, 60));
  painter.fillRect(page, Qt::white);
  if (!picture_.isNull()) painter.drawImage(page.topLeft(), picture_);
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < sheet_.LabelsPerPage(); ++i) {
    const QRectF cell = CellRect(i);
    // Labels already used on a part-used sheet.
    if (i < start_) painter.fillRect(cell, QColor(160, 160, 160, 140));
    painter.setPen(QPen(i == start_ ? QColor(0, 90, 200) : QColor(170, 170, 170),
                        i == start_ ? 2.0 : 1.0, i == start_ ? Qt::SolidLine : Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(cell, 1.5, 1.5);
  }
  // The fields refused, in place in each label: a red box, the reason in the first one.
  if (marks_.empty() || page.isEmpty()) return;
  const double scale = page.width() / sheet_.PageWidthMm;
  for (int i = start_; i < std::min(sheet_.LabelsPerPage(), start_ + marked_); ++i) {
    const QRectF cell = CellRect(i);
    for (const Mark& m : marks_) {
      const QRectF box(cell.left() + m.Field.Left * scale, cell.top() + m.Field.Top * scale,
                       (m.Field.Right - m.Field.Left) * scale,
                       (m.Field.Bottom - m.Field.Top) * scale);
      painter.fillRect(box, QColor(200, 0, 0, 40));
      painter.setPen(QPen(QColor(200, 0, 0), 1.5));
      painter.drawRect(box);
      if (i == start_) {
        QFont small = font();
        small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.7));
        painter.setFont(small);
        painter.drawText(box.adjusted(1, 0, -1, 0), Qt::AlignCenter | Qt::TextWordWrap, m.Reason);
      }
    }
  }
}

void PagePreview::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  for (int i = 0; i < sheet_.LabelsPerPage(); ++i)
    if (CellRect(i).contains(event->position())) {
      if (CellClicked) CellClicked(i);
      return;
    }
}

TPrintForm::TPrintForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint) {
  setObjectName("PrintForm");
  setWindowTitle(QStringLiteral("Stampa etichette"));
  setFont(SansSerifFont(12));
  idle_ = new QTimer(this);
  idle_->setSingleShot(true);
  idle_->setInterval(0);
  connect(idle_, &QTimer::timeout, this, &TPrintForm::Update);

  // What.
  auto* what = new QGroupBox(QStringLiteral("Cosa"));
  what->setObjectName("WhatGroup");
  CodeLabel = new QLabel;
  CodeLabel->setObjectName("CodeLabel");
  CodeLabel->setFont(SansSerifFont(13, true));
  SizingFit = new QRadioButton(QStringLiteral("A&datta all'etichetta"));
  SizingFit->setObjectName("SizingFit");
  SizingMagnification = new QRadioButton(QStringLiteral("&Ingrandimento"));
  SizingMagnification->setObjectName("SizingMagnification");
  SizingModule = new QRadioButton(QStringLiteral("&Modulo X"));
  SizingModule->setObjectName("SizingModule");
  MagnificationEdit = CountEdit("MagnificationEdit", 80, 200, 100);
  MagnificationEdit->setSuffix(QStringLiteral(" %"));
  MagnificationEdit->setToolTip(
      QStringLiteral("Del modulo nominale GS1 di 0,330 mm: da 80 a 200 %"));
  ModuleEdit = MmEdit("ModuleEdit", kMinModuleMm, kMaxModuleMm, kNominalModuleMm);
  ModuleEdit->setDecimals(3);
  ModuleEdit->setSingleStep(0.01);
  ModuleEdit->setToolTip(QStringLiteral("Da 0,264 a 0,660 mm (80-200 %)"));
  NameEdit = new QLineEdit;
  NameEdit->setObjectName("NameEdit");
  NameEdit->setPlaceholderText(QStringLiteral("Nome dell'articolo (facoltativo)"));
  PriceEdit = new QLineEdit;
  PriceEdit->setObjectName("PriceEdit");
  PriceEdit->setPlaceholderText(QStringLiteral("1,99 (facoltativo)"));
  QrCheck = new QCheckBox(QStringLiteral("&QR Code GS1 Digital Link accanto al codice"));
  QrCheck->setObjectName("QrCheck");
  QrCheck->setToolTip(
      QStringLiteral("Per le casse che leggono i codici 2D: lo stesso GTIN in un QR Code "
                     "(https://id.gs1.org/01/...), X 0,495 mm, a destra del codice"));
  auto* whatLayout = new QGridLayout(what);
  whatLayout->addWidget(new QLabel(QStringLiteral("Codice:")), 0, 0);
  whatLayout->addWidget(CodeLabel, 0, 1, 1, 2);
  whatLayout->addWidget(SizingFit, 1, 0, 1, 3);
  whatLayout->addWidget(SizingMagnification, 2, 0);
  whatLayout->addWidget(MagnificationEdit, 2, 1);
  whatLayout->addWidget(SizingModule, 3, 0);
  whatLayout->addWidget(ModuleEdit, 3, 1);
  whatLayout->addWidget(Buddied(QStringLiteral("&Nome:"), NameEdit), 4, 0);
  whatLayout->addWidget(NameEdit, 4, 1, 1, 2);
  whatLayout->addWidget(Buddied(QStringLiteral("&Prezzo:"), PriceEdit), 5, 0);
  whatLayout->addWidget(PriceEdit, 5, 1, 1, 2);
  whatLayout->addWidget(QrCheck, 6, 0, 1, 3);
  whatLayout->setColumnStretch(2, 1);

  // The design.
  auto* model = new QGroupBox(QStringLiteral("Modello"));
  model->setObjectName("DesignGroup");
  DesignCombo = new QComboBox;
  DesignCombo->setObjectName("DesignCombo");
  OpenDesignButton = new QPushButton(QStringLiteral("&Apri…"));
  OpenDesignButton->setObjectName("OpenDesignButton");
  SaveDesignButton = new QPushButton(QStringLiteral("Sal&va modello…"));
  SaveDesignButton->setObjectName("SaveDesignButton");
  DesignButton = new QPushButton(QStringLiteral("Pro&getta…"));
  DesignButton->setObjectName("DesignButton");
  DesignButton->setToolTip(
      QStringLiteral("I campi dell'etichetta: aggiungere, spostare, "
                     "ridimensionare; Ctrl+Z annulla"));
  for (QPushButton* b : {OpenDesignButton, SaveDesignButton, DesignButton})
    b->setAutoDefault(false);
  DesignLabel = Wrapped("DesignLabel");
  auto* modelLayout = new QGridLayout(model);
  modelLayout->addWidget(DesignCombo, 0, 0, 1, 3);
  modelLayout->addWidget(OpenDesignButton, 1, 0);
  modelLayout->addWidget(SaveDesignButton, 1, 1);
  modelLayout->addWidget(DesignButton, 1, 2);
  modelLayout->addWidget(DesignLabel, 2, 0, 1, 3);
  modelLayout->setColumnStretch(2, 1);

  // Where.
  auto* where = new QGroupBox(QStringLiteral("D&ove"));
  where->setObjectName("WhereGroup");
  SheetCombo = new QComboBox;
  SheetCombo->setObjectName("SheetCombo");
  for (const SheetTemplate& t : SheetTemplates())
    SheetCombo->addItem(
        QStringLiteral("A4 %1 (%2)")
            .arg(QString::fromStdString(SheetTitle(t)), QString::fromStdString(t.Name)),
        QString::fromStdString(t.Name));
  SheetCombo->addItem(QStringLiteral("Foglio personalizzato"), QStringLiteral("custom"));
  SheetCombo->addItem(QStringLiteral("Rotolo: un'etichetta per pagina"), QStringLiteral("rotolo"));
  // The makers' sheets a symbol fits (glabels' templates where installed, and our own), by the
  // name --sheet takes.
  for (const MakerSheet& m : LoadSheetLibrary({}).Sheets) {
    if (TooSmallForEverySymbol(m.Sheet)) continue;
    SheetCombo->addItem(QString::fromStdString(MakerSheetLine(m)),
                        QString::fromStdString(m.Sheet.Name));
    makerSheets_.push_back(m.Sheet);
  }
  SheetCombo->setMaxVisibleItems(20);
  // As wide as the column, not as the longest maker's line (the window was 1000 pixels wider).
  for (QComboBox* c : {SheetCombo, DesignCombo}) {
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(24);
  }
  SheetDetails = new QStackedWidget;
  SheetDetails->setObjectName("SheetDetails");
  SheetDetails->addWidget(new QWidget);  // a template: nothing to set
  auto* custom = new QWidget;
  PageWidthEdit = MmEdit("PageWidthEdit", 10, 1000, 210);
  PageHeightEdit = MmEdit("PageHeightEdit", 10, 1000, 297);
  ColumnsEdit = CountEdit("ColumnsEdit", 1, 100, 3);
  RowsEdit = CountEdit("RowsEdit", 1, 100, 8);
  LabelWidthEdit = MmEdit("LabelWidthEdit", 5, 1000, 70);
  LabelHeightEdit = MmEdit("LabelHeightEdit", 5, 1000, 37);
  LeftEdit = MmEdit("LeftEdit", 0, 500, 0);
  TopEdit = MmEdit("TopEdit", 0, 500, 0.5);
  GapXEdit = MmEdit("GapXEdit", 0, 500, 0);
  GapYEdit = MmEdit("GapYEdit", 0, 500, 0);
  auto* customLayout = new QGridLayout(custom);
  customLayout->setContentsMargins(0, 0, 0, 0);
  auto pair = [customLayout](int row, const QString& caption, QWidget* a, QWidget* b) {
    customLayout->addWidget(Buddied(caption, a), row, 0);
    customLayout->addWidget(a, row, 1);
    customLayout->addWidget(new QLabel(QStringLiteral("×")), row, 2);
    customLayout->addWidget(b, row, 3);
  };
  pair(0, QStringLiteral("Pagin&a:"), PageWidthEdit, PageHeightEdit);
  pair(1, QStringLiteral("Co&lonne e righe:"), ColumnsEdit, RowsEdit);
  pair(2, QStringLiteral("E&tichetta:"), LabelWidthEdit, LabelHeightEdit);
  pair(3, QStringLiteral("Mar&gini (sx, su):"), LeftEdit, TopEdit);
  pair(4, QStringLiteral("Spa&zio tra etichette:"), GapXEdit, GapYEdit);
  SheetDetails->addWidget(custom);
  auto* roll = new QWidget;
  RollWidthEdit = MmEdit("RollWidthEdit", 5, 1000, 50);
  RollHeightEdit = MmEdit("RollHeightEdit", 5, 1000, 30);
  auto* rollLayout = new QGridLayout(roll);
  rollLayout->setContentsMargins(0, 0, 0, 0);
  rollLayout->addWidget(Buddied(QStringLiteral("E&tichetta:"), RollWidthEdit), 0, 0);
  rollLayout->addWidget(RollWidthEdit, 0, 1);
  rollLayout->addWidget(new QLabel(QStringLiteral("×")), 0, 2);
  rollLayout->addWidget(RollHeightEdit, 0, 3);
  rollLayout->setRowStretch(1, 1);
  SheetDetails->addWidget(roll);
  auto* whereLayout = new QVBoxLayout(where);
  whereLayout->addWidget(SheetCombo);
  whereLayout->addWidget(SheetDetails);

  // How many, from where.
  auto* many = new QGroupBox(QStringLiteral("Quante"));
  many->setObjectName("ManyGroup");
  CopiesEdit = CountEdit("CopiesEdit", 1, 10000, 1);
  StartEdit = CountEdit("StartEdit", 1, 1, 1);
  StartEdit->setToolTip(
      QStringLiteral("Su un foglio già usato: la prima etichetta ancora libera "
                     "(o un clic su di essa nell'anteprima)"));
  WholeSheetCheck = new QCheckBox(QStringLiteral("&Foglio intero"));
  WholeSheetCheck->setObjectName("WholeSheetCheck");
  WholeSheetCheck->setToolTip(
      QStringLiteral("Tutte le etichette libere del foglio con questa etichetta"));
  auto* copiesRow = new QHBoxLayout;
  copiesRow->addWidget(CopiesEdit);
  copiesRow->addWidget(WholeSheetCheck);
  copiesRow->addStretch(1);
  auto* manyLayout = new QFormLayout(many);
  manyLayout->addRow(Buddied(QStringLiteral("&Copie:"), CopiesEdit), copiesRow);
  manyLayout->addRow(Buddied(QStringLiteral("Prima etichetta li&bera:"), StartEdit), StartEdit);

  // The printer.
  auto* printer = new QGroupBox(QStringLiteral("Stampante"));
  printer->setObjectName("PrinterGroup");
  PrinterLabel = Wrapped("PrinterLabel");
  OffsetXEdit = MmEdit("OffsetXEdit", -20, 20, 0);
  OffsetYEdit = MmEdit("OffsetYEdit", -20, 20, 0);
  OffsetXEdit->setSingleStep(0.1);
  OffsetYEdit->setSingleStep(0.1);
  OffsetXEdit->setToolTip(QStringLiteral("Verso destra; ricordato per ogni stampante"));
  OffsetYEdit->setToolTip(QStringLiteral("Verso il basso; ricordato per ogni stampante"));
  auto* offsets = new QHBoxLayout;
  offsets->addWidget(Buddied(QStringLiteral("&x"), OffsetXEdit));
  offsets->addWidget(OffsetXEdit);
  offsets->addWidget(Buddied(QStringLiteral("&y"), OffsetYEdit));
  offsets->addWidget(OffsetYEdit);
  offsets->addStretch(1);
  LanguageCombo = new QComboBox;
  LanguageCombo->setObjectName("LanguageCombo");
  LanguageCombo->addItem(QStringLiteral("Pagine, attraverso il driver"), QStringLiteral("pagine"));
  LanguageCombo->addItem(QStringLiteral("ZPL (Zebra)"), QStringLiteral("zpl"));
  LanguageCombo->addItem(QStringLiteral("TSPL (TSC e compatibili)"), QStringLiteral("tspl"));
  LanguageCombo->addItem(QStringLiteral("EPL2 (Zebra/Eltron)"), QStringLiteral("epl"));
  HeadDpiCombo = new QComboBox;
  HeadDpiCombo->setObjectName("HeadDpiCombo");
  for (const int dots : kZplResolutions)
    HeadDpiCombo->addItem(QStringLiteral("%1 dpi").arg(dots), dots);
  HeadDpiCombo->setToolTip(QStringLiteral("La risoluzione della testina: 203 dpi = 8 punti/mm"));
  auto* language = new QHBoxLayout;
  language->addWidget(LanguageCombo, 1);
  language->addWidget(HeadDpiCombo);
  auto* printerLayout = new QFormLayout(printer);
  printerLayout->addRow(PrinterLabel);
  printerLayout->addRow(Buddied(QStringLiteral("Lingua&ggio:"), LanguageCombo), language);
  printerLayout->addRow(QStringLiteral("Scostamento:"), offsets);

  AchievedLabel = Wrapped("AchievedLabel");
  ReadinessLabel = Wrapped("ReadinessLabel");
  Grade = new GradeLine;
  Grade->setObjectName("GradeLine");
  ProblemLabel = Wrapped("ProblemLabel");
  SetTextColour(ProblemLabel, QColor(170, 0, 0));

  PrintButton = new QPushButton(QStringLiteral("&Stampa…"));
  PrintButton->setObjectName("PrintButton");
  PdfButton = new QPushButton(QStringLiteral("&Esporta PDF"));
  PdfButton->setObjectName("PdfButton");
  CloseButton = new QPushButton(QStringLiteral("C&hiudi"));
  CloseButton->setObjectName("CloseButton");
  for (QPushButton* b : {PrintButton, PdfButton, CloseButton}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(PrintButton);
  buttons->addWidget(PdfButton);
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);

  Preview = new PagePreview;
  auto* previewBox = new QVBoxLayout;
  auto* previewCaption =
      new QLabel(QStringLiteral("Anteprima della pagina (clic: prima etichetta libera)"));
  previewCaption->setObjectName("PreviewCaption");
  previewBox->addWidget(previewCaption);
  previewBox->addWidget(Preview, 1);

  // The figures under the settings in a block of fixed height: lines that come, go or wrap as the
  // fields fill never move the fields or the buttons.
  auto* figures = new QWidget;
  figures->setObjectName("Figures");
  auto* figuresLayout = new QVBoxLayout(figures);
  figuresLayout->setContentsMargins(0, 0, 0, 0);
  figuresLayout->addWidget(AchievedLabel);
  figuresLayout->addWidget(ReadinessLabel);
  figuresLayout->addWidget(Grade);
  figuresLayout->addWidget(ProblemLabel);
  figuresLayout->addStretch(1);
  // Two lines for the X, two for the read-back, the grade, three for a problem.
  const int line = QFontMetrics(font()).lineSpacing();
  figures->setFixedHeight(7 * line + Grade->sizeHint().height() + 4 * figuresLayout->spacing());
  for (QLabel* l : {AchievedLabel, ReadinessLabel, ProblemLabel})
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

  auto* leftColumn = new QWidget;
  leftColumn->setObjectName("Settings");
  auto* left = new QVBoxLayout(leftColumn);
  left->setContentsMargins(0, 0, 0, 0);
  left->addWidget(model);
  left->addWidget(what);
  left->addWidget(where);
  left->addWidget(many);
  left->addWidget(printer);
  left->addWidget(figures);
  left->addStretch(1);
  // As wide as its widest row needs (the custom sheet's two fields a row), 400 at least.
  leftColumn->setFixedWidth(std::max(400, leftColumn->sizeHint().width()));
  // The window's shape: the settings beside the page, in a box that scrolls when the screen is
  // smaller than the window (a 200 % scale on 1366 x 768); the buttons below it, always in view.
  auto* content = new QWidget;
  content->setObjectName("Content");
  auto* columns = new QHBoxLayout(content);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->addWidget(leftColumn, 0);
  columns->addLayout(previewBox, 1);
  Scroll = new QScrollArea;
  Scroll->setObjectName("Scroll");
  Scroll->setWidgetResizable(true);
  Scroll->setFrameShape(QFrame::NoFrame);
  Scroll->setWidget(content);
  auto* whole = new QVBoxLayout(this);
  whole->addWidget(Scroll, 1);
  whole->addLayout(buttons);

  for (QRadioButton* r : {SizingFit, SizingMagnification, SizingModule})
    connect(r, &QRadioButton::toggled, this, &TPrintForm::Changed);
  for (QSpinBox* s : {MagnificationEdit, ColumnsEdit, RowsEdit, CopiesEdit, StartEdit})
    connect(s, &QSpinBox::valueChanged, this, &TPrintForm::Changed);
  for (QDoubleSpinBox* s :
       {ModuleEdit, PageWidthEdit, PageHeightEdit, LabelWidthEdit, LabelHeightEdit, LeftEdit,
        TopEdit, GapXEdit, GapYEdit, RollWidthEdit, RollHeightEdit, OffsetXEdit, OffsetYEdit})
    connect(s, &QDoubleSpinBox::valueChanged, this, &TPrintForm::Changed);
  for (QLineEdit* e : {NameEdit, PriceEdit})
    connect(e, &QLineEdit::textChanged, this, &TPrintForm::Changed);
  connect(QrCheck, &QCheckBox::toggled, this, &TPrintForm::Changed);
  connect(WholeSheetCheck, &QCheckBox::toggled, this, &TPrintForm::Changed);
  connect(DesignCombo, &QComboBox::currentIndexChanged, this, &TPrintForm::DesignChosen);
  connect(OpenDesignButton, &QPushButton::clicked, this, &TPrintForm::OpenDesignClick);
  connect(SaveDesignButton, &QPushButton::clicked, this, &TPrintForm::SaveDesignClick);
  connect(DesignButton, &QPushButton::clicked, this, &TPrintForm::DesignClick);
  for (QComboBox* c : {LanguageCombo, HeadDpiCombo})
    connect(c, &QComboBox::currentIndexChanged, this, &TPrintForm::PrinterSetupChanged);
  connect(SheetCombo, &QComboBox::currentIndexChanged, this, &TPrintForm::SheetChanged);
  connect(PrintButton, &QPushButton::clicked, this, &TPrintForm::PrintClick);
  connect(PdfButton, &QPushButton::clicked, this, &TPrintForm::ExportClick);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
  Preview->CellClicked = [this](int cell) { StartEdit->setValue(cell + 1); };

  // Tab follows the screen: down the settings column, then the buttons.
  QWidget* order[] = {
      DesignCombo,       OpenDesignButton, SaveDesignButton, SizingFit,      SizingMagnification,
      MagnificationEdit, SizingModule,     ModuleEdit,       NameEdit,       PriceEdit,
      QrCheck,           SheetCombo,       PageWidthEdit,    PageHeightEdit, ColumnsEdit,
      RowsEdit,          LabelWidthEdit,   LabelHeightEdit,  LeftEdit,       TopEdit,
      GapXEdit,          GapYEdit,         RollWidthEdit,    RollHeightEdit, CopiesEdit,
      WholeSheetCheck,   StartEdit,        LanguageCombo,    HeadDpiCombo,   OffsetXEdit,
      OffsetYEdit,       PrintButton,      PdfButton,        CloseButton};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  ChoosePrinter = [this](QPrinter& chosen) {
    QPrintDialog dialog(&chosen, this);
    dialog.setWindowTitle(QStringLiteral("Stampa etichette"));
    // The labels and their copies are this window's: the dialog chooses the printer.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
  };
  ChoosePrintFileName = [](QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Stampa su file"),
                                        QStringLiteral("etichette.prn"),
                                        QStringLiteral("File di stampa (*.prn);;Tutti i file (*)"));
  };
  ChoosePdfName = [](QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Esporta PDF"),
                                        QStringLiteral("etichette.pdf"),
                                        QStringLiteral("Documento PDF (*.pdf)"));
  };

  ChooseDesignToOpen = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Apri modello"), QString(),
                                        QStringLiteral("Modello di etichetta (*.etichetta);;"
                                                       "Tutti i file (*)"));
  };
  ChooseDesignToSave = [this](QWidget* parent) {
    const QString name =
        designFile_.isEmpty()
            ? QString::fromStdString(design_.Name.empty() ? std::string("modello") : design_.Name) +
                  QStringLiteral(".etichetta")
            : designFile_;
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Salva modello"), name,
                                        QStringLiteral("Modello di etichetta (*.etichetta)"));
  };

  CheckSymbol = SymbolReadiness;

  LoadSettings();
  SheetChanged();
  Update();

  // Its natural size (the settings whole, the page beside them), within the screen it opens on;
  // smaller than that, the box scrolls and the buttons stay in view.
  const QMargins margins = whole->contentsMargins();
  QSize natural = content->sizeHint() + QSize(margins.left() + margins.right(),
                                              margins.top() + margins.bottom() + whole->spacing() +
                                                  buttons->sizeHint().height());
  setMinimumSize(QSize(320, 240));
  if (const QScreen* screen = (parent ? parent->screen() : this->screen())) {
    // Room for the frame the window manager adds.
    const QSize room = screen->availableGeometry().size() - QSize(16, 48);
    natural = natural.boundedTo(room);
  }
  resize(natural);
}

TPrintForm::~TPrintForm() = default;

int TPrintForm::CustomIndex() const {
  return static_cast<int>(SheetTemplates().size());
}

int TPrintForm::RollIndex() const {
  return CustomIndex() + 1;
}

void TPrintForm::LoadSettings() {
  loading_ = true;
  QSettings s = Settings();
  const QString sizing = s.value("misura", "adatta").toString();
  (sizing == "ingrandimento" ? SizingMagnification
   : sizing == "modulo"      ? SizingModule
                             : SizingFit)
      ->setChecked(true);
  MagnificationEdit->setValue(s.value("ingrandimento", 100).toInt());
  ModuleEdit->setValue(Number(s, "modulo", kNominalModuleMm));
  const int sheet = SheetCombo->findData(s.value("foglio", SheetCombo->itemData(0)).toString());
  SheetCombo->setCurrentIndex(sheet < 0 ? 0 : sheet);
  auto number = [&s](QDoubleSpinBox* edit, const char* key) {
    edit->setValue(Number(s, key, edit->value()));
  };
  number(PageWidthEdit, "personalizzato/pagina_larghezza");
  number(PageHeightEdit, "personalizzato/pagina_altezza");
  ColumnsEdit->setValue(s.value("personalizzato/colonne", ColumnsEdit->value()).toInt());
  RowsEdit->setValue(s.value("personalizzato/righe", RowsEdit->value()).toInt());
  number(LabelWidthEdit, "personalizzato/etichetta_larghezza");
  number(LabelHeightEdit, "personalizzato/etichetta_altezza");
  number(LeftEdit, "personalizzato/margine_sinistro");
  number(TopEdit, "personalizzato/margine_superiore");
  number(GapXEdit, "personalizzato/spazio_orizzontale");
  number(GapYEdit, "personalizzato/spazio_verticale");
  number(RollWidthEdit, "rotolo/larghezza");
  number(RollHeightEdit, "rotolo/altezza");
  CopiesEdit->setValue(s.value("copie", 1).toInt());
  // Only "true" as written (a file edited by hand: anything else is the default).
  WholeSheetCheck->setChecked(s.value("foglio_intero").toString() == QStringLiteral("true"));
  // The designs of the last runs; one whose file is gone or broken is the standard one, unsaid.
  recent_.clear();
  for (const QString& file : s.value("modelli/recenti").toStringList())
    if (!file.isEmpty() && !recent_.contains(file) && recent_.size() < kRecentDesigns)
      recent_.push_back(file);
  const QString chosen = s.value("modello", QStringLiteral("standard")).toString();
  QString why;
  if (!recent_.contains(chosen) || !OpenDesign(chosen, &why)) {
    FillDesignCombo(QStringLiteral("standard"));
    const int builtIn = DesignCombo->findData(chosen);
    if (builtIn >= 0 && DesignCombo->itemData(builtIn, Qt::UserRole + 1).toString() != "file")
      DesignCombo->setCurrentIndex(builtIn);
    DesignChosen();
  }
  // The design the last run changed and did not save, over the one it came from; unreadable, it
  // is dropped, unsaid.
  if (const QString edited = s.value("modello_modificato").toString(); !edited.isEmpty()) {
    design::LabelDesign d;
    const std::string text = edited.toStdString();
    if (!design::FromJson(text, &d)) {
      design_ = std::move(d);
      designEdited_ = true;
      ShowDesignLine();
    }
  }
  loading_ = false;
  SetPrinter(s.value("stampante", QPrinterInfo::defaultPrinterName()).toString());
}

QString TPrintForm::OffsetKey() const {
  // A name as a key of its own: QSettings would read "/" as a group.
  QString name = printer_.isEmpty() ? QStringLiteral("-") : printer_;
  name.replace('/', '_').replace('\\', '_');
  return QStringLiteral("scostamento/") + name;
}

void TPrintForm::SaveSettings() const {
  if (loading_) return;
  QSettings s = Settings();
  s.setValue("misura", SizingMagnification->isChecked() ? "ingrandimento"
                       : SizingModule->isChecked()      ? "modulo"
                                                        : "adatta");
  s.setValue("ingrandimento", MagnificationEdit->value());
  s.setValue("modulo", ModuleEdit->value());
  s.setValue("foglio", SheetCombo->currentData().toString());
  s.setValue("personalizzato/pagina_larghezza", PageWidthEdit->value());
  s.setValue("personalizzato/pagina_altezza", PageHeightEdit->value());
  s.setValue("personalizzato/colonne", ColumnsEdit->value());
  s.setValue("personalizzato/righe", RowsEdit->value());
  s.setValue("personalizzato/etichetta_larghezza", LabelWidthEdit->value());
  s.setValue("personalizzato/etichetta_altezza", LabelHeightEdit->value());
  s.setValue("personalizzato/margine_sinistro", LeftEdit->value());
  s.setValue("personalizzato/margine_superiore", TopEdit->value());
  s.setValue("personalizzato/spazio_orizzontale", GapXEdit->value());
  s.setValue("personalizzato/spazio_verticale", GapYEdit->value());
  s.setValue("rotolo/larghezza", RollWidthEdit->value());
  s.setValue("rotolo/altezza", RollHeightEdit->value());
  s.setValue("copie", CopiesEdit->value());
  s.setValue("foglio_intero", WholeSheetCheck->isChecked());
  s.setValue("modello", DesignCombo->currentData().toString());
  s.setValue("modelli/recenti", recent_);
  // A design changed in the designer and not saved: kept as it is for the next run.
  if (designEdited_)
    s.setValue("modello_modificato", QString::fromStdString(design::ToJson(design_)));
  else
    s.remove("modello_modificato");
  s.setValue("stampante", printer_);
  s.setValue(OffsetKey() + "/x", OffsetXEdit->value());
  s.setValue(OffsetKey() + "/y", OffsetYEdit->value());
  // The language of a printer whose driver does not decide it: the user's, kept with its offset.
  if (LanguageCombo->isEnabled()) {
    s.setValue(OffsetKey() + "/linguaggio", LanguageCombo->currentData().toString());
    s.setValue(OffsetKey() + "/dpi", HeadDpiCombo->currentData().toInt());
  }
}

std::optional<LabelLanguage> TPrintForm::Language() const {
  return LabelLanguageFromName(LanguageCombo->currentData().toString().toStdString());
}

double TPrintForm::HeadDpi() const {
  return HeadDpiCombo->currentData().toInt() > 0 ? HeadDpiCombo->currentData().toInt() : 203;
}

void TPrintForm::ShowPrinterLine() {
  const QString dots = QString::fromStdString(std::to_string(std::lround(dpi_)));
  const bool installed = !QPrinterInfo::printerInfo(printer_).isNull();
  QString line;
  if (!installed) {
    line = QStringLiteral("Nessuna stampante scelta: le pagine sono disegnate a %1 dpi").arg(dots);
  } else if (const std::optional<LabelLanguage> language = Language()) {
    line = QStringLiteral("%1: stampante per etichette (ZPL/TSPL/EPL), %2 a %3 dpi")
               .arg(printer_,
                    QString::fromLatin1(LabelLanguageName(*language).data(),
                                        static_cast<qsizetype>(LabelLanguageName(*language).size()))
                        .toUpper())
               .arg(std::lround(HeadDpi()));
  } else if (driver_.Kind == platform::QueueDriverKind::Dymo ||
             driver_.Kind == platform::QueueDriverKind::Brother) {
    line = QStringLiteral("%1: %2, %3 dpi, le etichette dei rotoli del driver")
               .arg(printer_, QString::fromStdString(driver_.Model), dots);
  } else {
    line = QStringLiteral("%1, %2 dpi").arg(printer_, dots);
  }
  PrinterLabel->setText(line);
}

void TPrintForm::PrinterSetupChanged() {
  const std::optional<LabelLanguage> language = Language();
  HeadDpiCombo->setEnabled(language && LanguageCombo->isEnabled());
  HeadDpiCombo->setVisible(language.has_value());
  if (language)
    dpi_ = ZplDeviceDpi(HeadDpi());
  else if ((driver_.Kind == platform::QueueDriverKind::Dymo ||
            driver_.Kind == platform::QueueDriverKind::Brother) &&
           driver_.Dpi)
    dpi_ = *driver_.Dpi;  // the driver's dots: nothing resampled on the way
  else
    dpi_ = ResolutionOf(printer_);
  ShowPrinterLine();
  Changed();
}

void TPrintForm::SetPrinter(const QString& name) {
  printer_ = name;
  const bool installed = !QPrinterInfo::printerInfo(name).isNull();
  driver_ = installed ? platform::QueueDriverOf(name.toStdString()) : platform::QueueDriver();
  loading_ = true;
  QSettings s = Settings();
  OffsetXEdit->setValue(Number(s, OffsetKey() + "/x", 0.0));
  OffsetYEdit->setValue(Number(s, OffsetKey() + "/y", 0.0));
  // A driver that takes a label language decides it, and its head's resolution; a raw queue (or
  // a printer nothing is known of) takes the user's choice, kept for it: a raw queue is a label
  // printer's (ZPL until said otherwise), anything else takes pages.
  const std::optional<LabelLanguage> driven = DriverLanguage(driver_.Kind);
  QString language = QStringLiteral("pagine");
  if (driven)
    language = QString::fromLatin1(LabelLanguageName(*driven).data(),
                                   static_cast<qsizetype>(LabelLanguageName(*driven).size()));
  int head = 203;
  if (driver_.Dpi)
    for (const int dots : kZplResolutions)
      if (std::fabs(*driver_.Dpi - dots) < 2) head = dots;
  const bool chosen = installed && !driver_.FromPpd;
  if (chosen) {
    const QString fallback = driver_.Kind == platform::QueueDriverKind::Raw
                                 ? QStringLiteral("zpl")
                                 : QStringLiteral("pagine");
    language = s.value(OffsetKey() + "/linguaggio", fallback).toString();
    // A file edited by hand: a language or a head we do not know is the default.
    if (LanguageCombo->findData(language) < 0) language = fallback;
    head = s.value(OffsetKey() + "/dpi", head).toInt();
  }
  const int languageIndex = LanguageCombo->findData(language);
  LanguageCombo->setCurrentIndex(languageIndex < 0 ? 0 : languageIndex);
  const int headIndex = HeadDpiCombo->findData(head);
  HeadDpiCombo->setCurrentIndex(headIndex < 0 ? 0 : headIndex);
  LanguageCombo->setEnabled(chosen);
  LanguageCombo->setToolTip(
      chosen ? QStringLiteral("Una coda senza driver (raw) prende il linguaggio della stampante: "
                              "ricordato per questa stampante")
             : QStringLiteral("Deciso dal driver della stampante"));
  loading_ = false;
  SaveSettings();
  PrinterSetupChanged();
}

void TPrintForm::SheetChanged() {
  const int index = SheetCombo->currentIndex();
  SheetDetails->setCurrentIndex(index == CustomIndex() ? 1 : index == RollIndex() ? 2 : 0);
  // The details keep the room of the largest (the custom sheet's), whichever is shown: the fields
  // below stay where they are.
  Changed();
}

void TPrintForm::Changed() {
  if (loading_) return;
  MagnificationEdit->setEnabled(SizingMagnification->isChecked());
  CopiesEdit->setEnabled(items_.empty() && !WholeSheetCheck->isChecked());
  ModuleEdit->setEnabled(SizingModule->isChecked());
  SaveSettings();
  idle_->start();
}

void TPrintForm::SetCode(const std::u16string& code, SymbologyChoice chosen) {
  // Resolved once, again whenever the code changes: the label and the grade take the symbol.
  symbol_ = Resolve({code, chosen, std::nullopt, {}});
  chosen_ = chosen;
  CodeLabel->setText(QString::fromStdU16String(symbol_.Code));
  CodeLabel->setProperty("code", QString::fromStdU16String(symbol_.Code));
  Changed();
  Update();
}

void TPrintForm::SetList(std::vector<PrintItem> items, const QString& title) {
  items_ = std::move(items);
  int labels = 0;
  for (const PrintItem& item : items_) labels += std::max(1, item.Copies);
  CodeLabel->setText(
      QStringLiteral("%1: %2 %3")
          .arg(title)
          .arg(labels)
          .arg(labels == 1 ? QStringLiteral("etichetta") : QStringLiteral("etichette")));
  CodeLabel->setProperty(
      "code", items_.empty() ? QString() : QString::fromStdU16String(items_.front().Code));
  chosen_ = items_.empty() ? std::nullopt : items_.front().Chosen;
  // The figures and the grade are the first row's.
  if (!items_.empty()) symbol_ = Resolve({items_.front().Code, chosen_, std::nullopt, {}});
  // The name, the price and the copies are each row's.
  for (QWidget* w : std::initializer_list<QWidget*>{NameEdit, PriceEdit, CopiesEdit}) {
    w->setEnabled(items_.empty());
    w->setToolTip(items_.empty() ? QString() : QStringLiteral("Dall'elenco, riga per riga"));
  }
  Changed();
  Update();
}

void TPrintForm::ShowList(std::vector<PrintItem> items, const QString& title) {
  SetList(std::move(items), title);
  setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  exec();
}

PrintRequest TPrintForm::Request() const {
  PrintRequest r;
  r.Code = CodeLabel->property("code").toString().toStdU16String();
  r.Chosen = chosen_;
  // The one code as resolved when it was set; a list's rows carry their own.
  if (items_.empty() && !symbol_.Refusal && symbol_.Code == r.Code) r.Drawn = symbol_;
  r.Sizing = SizingMagnification->isChecked() ? LabelSizing::Magnification
             : SizingModule->isChecked()      ? LabelSizing::ModuleMm
                                              : LabelSizing::Fit;
  r.Magnification = MagnificationEdit->value();
  r.ModuleMm = ModuleEdit->value();
  r.Name = NameEdit->text().toStdU16String();
  r.Price = PriceEdit->text().toStdU16String();
  r.DigitalLinkQr = QrCheck->isChecked();
  const int index = SheetCombo->currentIndex();
  if (index == RollIndex()) {
    r.Sheet = RollTemplate(RollWidthEdit->value(), RollHeightEdit->value());
  } else if (index == CustomIndex()) {
    SheetTemplate t;
    t.PageWidthMm = PageWidthEdit->value();
    t.PageHeightMm = PageHeightEdit->value();
    t.Columns = ColumnsEdit->value();
    t.Rows = RowsEdit->value();
    t.LabelWidthMm = LabelWidthEdit->value();
    t.LabelHeightMm = LabelHeightEdit->value();
    t.LeftMm = LeftEdit->value();
    t.TopMm = TopEdit->value();
    t.PitchXMm = t.LabelWidthMm + GapXEdit->value();
    t.PitchYMm = t.LabelHeightMm + GapYEdit->value();
    r.Sheet = t;
  } else if (index >= 0 && index < CustomIndex()) {
    r.Sheet = SheetTemplates()[static_cast<std::size_t>(index)];
  } else if (index > RollIndex() &&
             static_cast<std::size_t>(index - RollIndex() - 1) < makerSheets_.size()) {
    r.Sheet = makerSheets_[static_cast<std::size_t>(index - RollIndex() - 1)];
  }
  r.Copies = CopiesEdit->value();
  r.Start = StartEdit->value() - 1;
  // The whole sheet: every free label of it.
  if (WholeSheetCheck->isChecked())
    r.Copies = std::max(1, r.Sheet.LabelsPerPage() - std::max(0, r.Start));
  r.Design = design_;
  r.OffsetXMm = OffsetXEdit->value();
  r.OffsetYMm = OffsetYEdit->value();
  if (!items_.empty()) {
    r.Items = items_;
    r.Name = items_.front().Name;
    r.Price = items_.front().Price;
    r.Copies = items_.front().Copies;
  }
  return r;
}

void TPrintForm::Update() {
  idle_->stop();
  PrintRequest r = Request();
  // A DYMO or Brother roll prints its printable area only: the label laid out there, as printed.
  if (const std::optional<Box> area = DriverPrintableArea(r, driver_))
    r = InPrintableArea(r, *area);
  // The first free label counts on this sheet; a roll has one label a page.
  const int cells = std::max(1, r.Sheet.LabelsPerPage());
  if (StartEdit->maximum() != cells) {
    const QSignalBlocker quiet(StartEdit);
    StartEdit->setMaximum(cells);
    r.Start = StartEdit->value() - 1;
  }
  StartEdit->setEnabled(cells > 1);
  LabelPlan plan;
  Error problem = PlanRequest(r, dpi_, &plan);
  // The first page only: what the preview shows, however many copies.
  PrintRequest first = r;
  first.Copies = std::min(std::max(1, r.Copies), cells - r.Start);
  if (!r.Items.empty()) {
    first.Items.clear();
    for (int room = cells - r.Start; room > 0 && first.Items.size() < r.Items.size();) {
      PrintItem item = r.Items[first.Items.size()];
      item.Copies = std::min(std::max(1, item.Copies), room);
      room -= item.Copies;
      first.Items.push_back(std::move(item));
    }
  }
  std::vector<Drawing> pages;
  if (!problem) problem = ComposePages(first, dpi_, &pages);
  QString unreadable;
  if (problem) {
    ProblemLabel->setText(QString::fromStdString(problem.message()));
    ProblemLabel->show();
    AchievedLabel->clear();
    ReadinessLabel->clear();
    Grade->Clear();
    // A design whose fields refuse: the page with the others, the refused ones marked in place.
    std::vector<PagePreview::Mark> marks;
    std::optional<Drawing> shown;
    if (HasFields(r) && !CheckSheet(r.Sheet) && r.Start >= 0 && r.Start < cells) {
      PrintRequest drawable = first;
      drawable.Design->Fields.clear();
      std::vector<std::string> checked(r.Design->Fields.size());
      for (const design::Problem& p : design::Check(*r.Design))
        if (p.FieldIndex && *p.FieldIndex < checked.size() && checked[*p.FieldIndex].empty())
          checked[*p.FieldIndex] = p.Message;
      for (std::size_t i = 0; i < r.Design->Fields.size(); ++i) {
        const design::Field& f = r.Design->Fields[i];
        PrintRequest one = first;
        one.Design->Fields = {f};
        Drawing label;
        Error e = checked[i].empty() ? DrawFirstLabel(one, dpi_, &label) : Error(checked[i]);
        if (e) {
          std::string why = e.message();
          if (const std::size_t colon = why.find("): ");
              colon != std::string::npos && why.rfind("campo ", 0) == 0)
            why = why.substr(colon + 3);
          marks.push_back({{f.LeftMm, f.TopMm, f.LeftMm + f.WidthMm, f.TopMm + f.HeightMm},
                           QString::fromStdString(why)});
        } else {
          drawable.Design->Fields.push_back(f);
        }
      }
      // Only when the refusal is the fields' own (not the design's size or checks).
      if (!marks.empty() && !ComposePages(drawable, dpi_, &pages) && !pages.empty())
        shown = pages.front();
      else
        marks.clear();
    }
    int labels = 0;
    for (const PrintItem& item : first.Items) labels += std::max(1, item.Copies);
    if (first.Items.empty()) labels = std::max(1, first.Copies);
    Preview->SetPage(r.Sheet, shown, r.Start);
    Preview->SetMarks(std::move(marks), labels);
  } else {
    Preview->SetMarks({}, 0);
    ProblemLabel->clear();
    ProblemLabel->hide();
    std::string achieved = HasFields(r) ? std::string() : AchievedLine(r, plan);
    if (HasFields(r)) {
      achieved = "Modello a campi su etichette di " + ShortDecimal(r.Sheet.LabelWidthMm, 2) +
                 " × " + ShortDecimal(r.Sheet.LabelHeightMm, 2) + " mm";
      for (const design::Problem& w : design::Warnings(*r.Design))
        achieved += "; attenzione: " + design::Describe(w, *r.Design);
    }
    if (const int count = PageCount(r); count > 1)
      achieved += "; " + std::to_string(count) + " pagine, qui la prima";
    AchievedLabel->setText(QString::fromStdString(achieved));
    const SymbolCheck check = CheckSymbol && !HasFields(r) ? CheckSymbol(r, plan) : SymbolCheck();
    ReadinessLabel->setText(QString::fromStdString(check.Line));
    // Green when it reads, red when it does not, grey when this build cannot tell: as the
    // preview says it.
    SetTextColour(ReadinessLabel, !check.ReaderAvailable ? QColor(96, 96, 96)
                                  : check.Unreadable     ? QColor(170, 0, 0)
                                                         : QColor(0, 110, 0));
    // A label that does not read is not printed: the reason on the buttons, until it is mended.
    if (check.Unreadable) unreadable = QString::fromStdString(check.Line);
    if (const std::optional<Drawing> symbol = HasFields(r) ? std::nullopt : LabelSymbol(r, plan))
      Grade->Grade(*symbol, symbol_.Kind);
    else
      Grade->Clear();
    Preview->SetPage(r.Sheet, pages.front(), r.Start);
  }
  for (QPushButton* b : {PrintButton, PdfButton}) {
    b->setEnabled(!problem && unreadable.isEmpty());
    b->setToolTip(unreadable);
  }
}

void TPrintForm::PrintClick() {
  Update();
  if (!PrintButton->isEnabled()) return;
  // A dialog that lists printers only has nothing to offer without one: said, with the way out.
  if (platform::PrintDialogNeedsAPrinter() && QPrinterInfo::availablePrinterNames().isEmpty()) {
    ShowMessage(kErrorBox, true,
                QStringLiteral("Nessuna stampante installata: aggiungerne una dalle impostazioni "
                               "del sistema, oppure salvare le etichette con \u00abEsporta "
                               "PDF\u00bb."));
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  if (!QPrinterInfo::printerInfo(printer_).isNull()) printer.setPrinterName(printer_);
  printer.setDocName(QStringLiteral("Etichette ") + CodeLabel->text());
  if (!ChoosePrinter || !ChoosePrinter(printer)) return;
  // "Print to file" in a dialog that names no file: the file asked for here, the pages in the
  // printer's own language into it, and nothing sent to the printer.
  const bool toFile = !printer.outputFileName().isEmpty();
  if (printer.outputFormat() == QPrinter::NativeFormat && toFile &&
      !platform::PrintToFileWithoutName().empty() &&
      printer.outputFileName().toStdU16String() == platform::PrintToFileWithoutName()) {
    const QString name = ChoosePrintFileName ? ChoosePrintFileName(this) : QString();
    if (name.isEmpty()) return;
    printer.setOutputFileName(name);
  }
  // A printer chosen in the dialog brings its own offset and resolution.
  if (printer.outputFormat() == QPrinter::NativeFormat && printer.printerName() != printer_)
    SetPrinter(printer.printerName());
  PrintRequest request = Request();
  // Qt's "print to file" is no printer: no feed to correct, the pages where they belong.
  if (printer.outputFormat() != QPrinter::NativeFormat || toFile)
    request.OffsetXMm = request.OffsetYMm = 0;
  const bool native = printer.outputFormat() == QPrinter::NativeFormat && !toFile;
  Error e;
  if (const std::optional<LabelLanguage> language = Language(); native && language) {
    // A label printer: the labels in its own language, raw to its queue.
    e = SendLabelJob(request, printer_.toStdString(), *language, HeadDpi());
  } else if (native && (driver_.Kind == platform::QueueDriverKind::Dymo ||
                        driver_.Kind == platform::QueueDriverKind::Brother)) {
    e = PrintThroughDriver(printer, request, driver_);
  } else {
    e = PrintPages(printer, request);
  }
  if (e)
    ShowMessage(kErrorBox, true,
                QStringLiteral("Stampa non riuscita: ") + QString::fromStdString(e.message()));
}

void TPrintForm::ExportClick() {
  Update();
  if (!PdfButton->isEnabled()) return;
  QString name = ChoosePdfName ? ChoosePdfName(this) : QString();
  if (name.isEmpty()) return;
  if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) name += QStringLiteral(".pdf");
  const PrintRequest request = Request();
  const Error e = ExportPdf(request, dpi_, std::filesystem::path(name.toStdU16String()));
  if (e) {
    ShowMessage(kErrorBox, true,
                QStringLiteral("Impossibile scrivere il file\n%1\n\n%2")
                    .arg(name, QString::fromStdString(e.message())));
    return;
  }
  // What was written, and where.
  const int pages = PageCount(request);
  ShowMessage(kDoneBox, false,
              QStringLiteral("Scritto: %1, %2 %3")
                  .arg(QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()))
                  .arg(pages)
                  .arg(pages == 1 ? QStringLiteral("pagina") : QStringLiteral("pagine")));
}

void TPrintForm::FillDesignCombo(const QString& current) {
  const QSignalBlocker quiet(DesignCombo);
  DesignCombo->clear();
  const struct {
    const char* name;
    const char* caption;
  } builtIn[] = {
      {"standard", "Simbolo, nome e prezzo"},
      {"simbolo", "Solo il simbolo"},
      {"ean-qr", "EAN con QR Code GS1 Digital Link"},
      {"logistica", "Etichetta logistica GS1 (A6, SSCC)"},
  };
  for (const auto& b : builtIn) {
    DesignCombo->addItem(QString::fromUtf8(b.caption), QString::fromLatin1(b.name));
    DesignCombo->setItemData(DesignCombo->count() - 1, QStringLiteral("builtin"), Qt::UserRole + 1);
  }
  for (const QString& file : recent_) {
    DesignCombo->addItem(QFileInfo(file).fileName(), file);
    DesignCombo->setItemData(DesignCombo->count() - 1, QStringLiteral("file"), Qt::UserRole + 1);
    DesignCombo->setItemData(DesignCombo->count() - 1, QDir::toNativeSeparators(file),
                             Qt::ToolTipRole);
  }
  const int at = DesignCombo->findData(current);
  DesignCombo->setCurrentIndex(at < 0 ? 0 : at);
  designIndex_ = DesignCombo->currentIndex();
}

void TPrintForm::AddRecent(const QString& file) {
  recent_.removeAll(file);
  recent_.push_front(file);
  while (recent_.size() > kRecentDesigns) recent_.pop_back();
}

void TPrintForm::DesignChosen() {
  const QString data = DesignCombo->currentData().toString();
  if (DesignCombo->currentData(Qt::UserRole + 1).toString() == QStringLiteral("file")) {
    if (data == designFile_ && DesignCombo->currentIndex() == designIndex_) return;
    QString why;
    if (!OpenDesign(data, &why)) {
      // The design as it was; the file stays listed, to be tried again.
      {
        const QSignalBlocker quiet(DesignCombo);
        DesignCombo->setCurrentIndex(designIndex_);
      }
      ShowMessage(kErrorBox, true,
                  QStringLiteral("Impossibile aprire il modello\n%1\n\n%2")
                      .arg(QDir::toNativeSeparators(data), why));
    }
    return;
  }
  const PrintRequest r = Request();
  design::LabelDesign d;
  if (!design::BuiltIn(data.toStdString(), r.Sheet.LabelWidthMm, r.Sheet.LabelHeightMm, &d))
    design::BuiltIn("standard", r.Sheet.LabelWidthMm, r.Sheet.LabelHeightMm, &d);
  design_ = std::move(d);
  designFile_.clear();
  designIndex_ = DesignCombo->currentIndex();
  DesignReplaced();
  ShowDesignLine();
  Changed();
}

void TPrintForm::SetDesign(const design::LabelDesign& d) {
  design_ = d;
  ShowDesignLine();
  Changed();
}

void TPrintForm::DesignReplaced() {
  designEdited_ = false;
  if (designer_ && designer_->isVisible()) {
    // Another design chosen while the designer is open: it edits that one, afresh.
    designer_->SetDesign(EditableDesign());
  }
}

design::LabelDesign TPrintForm::EditableDesign() {
  if (!design_.Automatic) return design_;
  // The built-in layout as fields: the symbol above, the name and the price under it.
  const PrintRequest r = Request();
  design::LabelDesign d;
  d.Name = design_.Name;
  d.WidthMm = r.Sheet.LabelWidthMm;
  d.HeightMm = r.Sheet.LabelHeightMm;
  const double w = d.WidthMm, h = d.HeightMm;
  const int lines = std::clamp(design_.AutomaticLines, 0, 2);
  const double text = std::min(5.0, h / 6);
  design::Field symbol;
  symbol.Kind = design::FieldKind::Symbol;
  symbol.LeftMm = 1;
  symbol.TopMm = 1;
  symbol.WidthMm = design_.AutomaticQr ? w * 0.62 - 1 : w - 2;
  symbol.HeightMm = h - 2 - lines * text;
  d.Fields.push_back(symbol);
  if (design_.AutomaticQr) {
    design::Field qr;
    qr.Kind = design::FieldKind::DigitalLink;
    qr.LeftMm = w * 0.62;
    qr.TopMm = 1;
    qr.WidthMm = w * 0.38 - 1;
    qr.HeightMm = symbol.HeightMm;
    d.Fields.push_back(qr);
  }
  const char* columns[] = {"nome", "prezzo"};
  for (int i = 0; i < lines; ++i) {
    design::Field f;
    f.Kind = i == 0 ? design::FieldKind::Text : design::FieldKind::Price;
    f.Column = columns[i];
    f.LeftMm = 1;
    f.TopMm = symbol.TopMm + symbol.HeightMm + i * text;
    f.WidthMm = w - 2;
    f.HeightMm = text;
    f.SizePt = std::clamp(text / 25.4 * 72 * 0.8, 4.0, 72.0);
    f.Bold = i == 1;
    f.Alignment = design::Align::Centre;
    d.Fields.push_back(f);
  }
  // On the designer's grid, as a file keeps them: tenths of a millimetre, half points.
  for (design::Field& f : d.Fields) {
    for (double* mm : {&f.LeftMm, &f.TopMm, &f.WidthMm, &f.HeightMm})
      *mm = std::floor(*mm * 10) / 10;
    f.SizePt = std::round(f.SizePt * 2) / 2;
  }
  return d;
}

void TPrintForm::DesignClick() {
  if (!designer_) {
    designer_ = new TLabelDesigner(this);
    designer_->Draw = [this](const design::LabelDesign& d, Drawing* label) {
      PrintRequest r = Request();
      r.Design = d;
      return DrawFirstLabel(r, dpi_, label);
    };
    designer_->DesignChanged = [this](const design::LabelDesign& d) {
      if (d == design_) return;
      design_ = d;
      designEdited_ = true;
      ShowDesignLine();
      Changed();
    };
    connect(designer_->SaveButton, &QPushButton::clicked, this, &TPrintForm::SaveDesignClick);
  }
  designer_->SetDesign(EditableDesign());
  designer_->show();
  designer_->raise();
  designer_->activateWindow();
}

bool TPrintForm::OpenDesign(const QString& file, QString* why) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    *why = QStringLiteral("il file non si può leggere: ") + in.errorString();
    return false;
  }
  // A design is a few kilobytes: anything beyond a megabyte is no design.
  constexpr qint64 kMost = qint64(1) << 20;
  if (in.size() > kMost) {
    *why = QStringLiteral("il file supera 1 MB: non è un modello di etichetta");
    return false;
  }
  const QByteArray bytes = in.read(kMost + 1);
  if (bytes.size() > kMost) {
    *why = QStringLiteral("il file supera 1 MB: non è un modello di etichetta");
    return false;
  }
  design::LabelDesign d;
  if (Error e = design::FromJson(
          std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), &d)) {
    *why = QString::fromStdString(e.message());
    return false;
  }
  design_ = std::move(d);
  designFile_ = file;
  AddRecent(file);
  FillDesignCombo(file);
  DesignReplaced();
  ShowDesignLine();
  Changed();
  return true;
}

void TPrintForm::OpenDesignClick() {
  const QString name = ChooseDesignToOpen ? ChooseDesignToOpen(this) : QString();
  if (name.isEmpty()) return;
  QString why;
  if (!OpenDesign(name, &why))
    ShowMessage(kErrorBox, true,
                QStringLiteral("Impossibile aprire il modello\n%1\n\n%2")
                    .arg(QDir::toNativeSeparators(name), why));
}

void TPrintForm::SaveDesignClick() {
  QString name = ChooseDesignToSave ? ChooseDesignToSave(this) : QString();
  if (name.isEmpty()) return;
  if (!name.endsWith(QStringLiteral(".etichetta"), Qt::CaseInsensitive))
    name += QStringLiteral(".etichetta");
  design::LabelDesign d = design_;
  if (d.Name.empty()) d.Name = QFileInfo(name).completeBaseName().toStdString();
  // Written whole or not at all: a failed save leaves the old file as it was.
  QSaveFile out(name);
  const std::string text = design::ToJson(d);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !out.commit()) {
    ShowMessage(kErrorBox, true,
                QStringLiteral("Impossibile salvare il modello\n%1\n\n%2")
                    .arg(QDir::toNativeSeparators(name), out.errorString()));
    return;
  }
  design_ = std::move(d);
  designFile_ = name;
  designEdited_ = false;
  AddRecent(name);
  FillDesignCombo(name);
  ShowDesignLine();
  SaveSettings();
}

void TPrintForm::ShowDesignLine() {
  QString line;
  if (design_.Automatic) {
    line = design_.AutomaticLines == 0 ? QStringLiteral("Il simbolo da solo")
           : design_.AutomaticQr       ? QStringLiteral("Il simbolo, il QR Code accanto e le righe")
                                       : QStringLiteral("Il simbolo, il nome e il prezzo");
  } else {
    line = QStringLiteral("%1 campi su un'etichetta di %2 × %3 mm")
               .arg(design_.Fields.size())
               .arg(QString::fromStdString(ShortDecimal(design_.WidthMm, 2)),
                    QString::fromStdString(ShortDecimal(design_.HeightMm, 2)));
  }
  if (!designFile_.isEmpty()) line += QStringLiteral(" · ") + QDir::toNativeSeparators(designFile_);
  if (designEdited_) line += QStringLiteral(" · modificato, non salvato");
  DesignLabel->setText(line);
}

void TPrintForm::ShowMessage(const char* name, bool error, const QString& text) {
  auto* box = findChild<QMessageBox*>(name, Qt::FindDirectChildrenOnly);
  if (!box) {
    box = new QMessageBox(this);
    box->setObjectName(name);
    box->setWindowTitle(QStringLiteral("Stampa etichette"));
    box->setStandardButtons(QMessageBox::Ok);
  }
  box->setIcon(error ? QMessageBox::Critical : QMessageBox::Information);
  box->setText(text);
  if (!box->isVisible()) box->open();
}

void TPrintForm::ShowCode(const std::u16string& code, SymbologyChoice chosen) {
  SetCode(code, chosen);
  setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  exec();
}

void ShowPrintWindow(QWidget* parent, const std::u16string& code, SymbologyChoice chosen) {
  TPrintForm form(parent);
  form.ShowCode(code, chosen);
}

}  // namespace codicebarre
