#include "windows/preview/form2.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/check_digit.h"
#include "engine/drawing_units.h"
#include "engine/gs1_symbols.h"
#include "engine/print_size.h"
#include "engine/raster.h"
#include "engine/screen.h"
#include "engine/symbol.h"
#include "engine/symbology/resolve.h"
#include "output/file.h"
#include "output/formats.h"
#include "platform/desktop.h"
#include "readback/readiness.h"
#include "util/decimal.h"
#include "util/filenames.h"
#include "util/unicode.h"
#include "windows/controls/anchors.h"
#include "windows/controls/bitmap_image.h"
#include "windows/controls/look.h"
#include "windows/controls/spin_edit.h"
#include "windows/info/form4.h"
#include "windows/preview/readiness_line.h"
#include "windows/print/drawing_painter.h"
#include "windows/print/print_form.h"
#include "windows/resources/publisher.h"

namespace codicebarre {

// Never drawn with: both writers set them from the spin edits first.
std::int32_t BarHeight = 50;
double ModuleWidth = 0.3;
std::u16string CurrentCode;
SymbologyChoice CurrentChoice;

SymbolSettings PreviewSettings() {
  SymbolSettings settings;
  settings.Chosen = CurrentChoice;
  settings.BarHeight = BarHeight;
  settings.ModuleWidth = ModuleWidth;
  return settings;
}
TForm2* Form2 = nullptr;

namespace {

// The busy cursor for the lifetime of the guard, however the scope is left.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// 711 in the original design; "Stampa…" added 76 (its width and the spacing) after "Salva".
constexpr int kClientWidth = 787;
// 499 in the original design; the grade line added its height under the read-back's, so that
// the picture keeps its area.
constexpr int kClientHeight = 499 + GradeLine::kHeight;
constexpr int kMinimumGap = 8;
constexpr int kMinimumPictureHeight = 100;

}  // namespace

TForm2::TForm2(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
  setObjectName("Form2");
  setWindowTitle(QStringLiteral("Anteprima - ") +
                 QString::fromStdU16String(publisher::WindowCaption()));
  setFont(SansSerifFont(11));
  setSizeGripEnabled(false);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ScrollBox1->viewport()->setAutoFillBackground(true);
  QPalette background = ScrollBox1->viewport()->palette();
  background.setColor(QPalette::Window, Qt::white);
  ScrollBox1->viewport()->setPalette(background);
  Image1 = new TImage;
  Image1->setObjectName("Image1");
  ScrollBox1->setWidget(Image1);
  ScrollBox1->viewport()->installEventFilter(this);
  ReadinessLine1 = new ReadinessLine(this);
  ReadinessLine1->setObjectName("ReadinessLine1");
  GradeLine1 = new GradeLine(this);
  GradeLine1->setObjectName("GradeLine1");

  Panel1 = MakePanel(this, "Panel1");
  Panel1->setFixedHeight(60);
  Panel1->resize(kClientWidth, 60);
  // The buttons and the hint above them keep their distance from the strip's right edge.
  auto* anchors = new Anchors(Panel1);

  auto label = [this](const char* name, const QString& caption, int left, int top) {
    auto* l = new QLabel(caption, Panel1);
    l->setObjectName(name);
    l->move(left, top);
    l->adjustSize();
    return l;
  };
  Label1 = label("Label1", "Codice:", 16, 11);
  Label1->setFont(ArialFont(11));
  SetTextColour(Label1, Qt::black);
  Label1->adjustSize();
  Label4 = label("Label4", "Dim", 16, 35);
  Label4->setFont(SansSerifFont(11));
  SetTextColour(Label4, Qt::blue);
  Label4->adjustSize();
  Label2 = label("Label2", "&Altezza", 208, 4);
  Label3 = label("Label3", "Sp&essore", 288, 4);

  auto spin = [this](const char* name, QRect geometry, std::int32_t value, std::int32_t step) {
    auto* s = new TSpinEdit(Panel1);
    s->setObjectName(name);
    s->setGeometry(geometry);
    s->SetValue(value);
    s->SetIncrement(step);
    s->setToolTip("in pixel");
    s->setFont(SansSerifFont(13, true));
    SetTextColour(s, QColor(0, 0, 128));
    connect(s, &TSpinEdit::Change, this, &TForm2::SpinEdit1Change);
    return s;
  };
  SpinEdit1 = spin("SpinEdit1", {208, 21, 74, 26}, kDefaultBarHeight, 10);
  SpinEdit2 = spin("SpinEdit2", {288, 21, 65, 26}, kDefaultModuleWidth, 1);
  // "Ind.": the indicator of a GTIN-14 made from a GTIN-13, for ITF-14 and the GS1 symbols only;
  // small, in the room before "Copia".
  Label5 = label("Label5", "I&nd.", 357, 4);
  Edit1 = new QLineEdit(Panel1);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(357, 21, 30, 26);
  Edit1->setFont(SansSerifFont(13, true));
  SetTextColour(Edit1, QColor(0, 0, 128));
  Edit1->setAlignment(Qt::AlignCenter);
  Edit1->setMaxLength(1);
  Edit1->setPlaceholderText(QStringLiteral("\u2013"));
  Edit1->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), Edit1));
  Edit1->setToolTip(QStringLiteral(
      "Indicatore (ITF-14 e simboli GS1), una cifra da 0 a 9: il GTIN-14 di un altro livello "
      "di imballaggio, con l'indicatore davanti alle 12 cifre del GTIN-13 e una nuova cifra di "
      "controllo; vuoto per il codice come \u00e8 scritto"));
  Edit1->setEnabled(false);
  Label5->setBuddy(Edit1);
  connect(Edit1, &QLineEdit::textChanged, this, [this] {
    if (!typed_) return;
    TakeCode();
    Redraw();
    SetCodeCaption(QString::fromStdU16String(CurrentCode));
  });
  Label2->setBuddy(SpinEdit1);
  Label3->setBuddy(SpinEdit2);

  auto button = [this, anchors](const char* name, const QString& caption, const QIcon& glyph,
                                int left) {
    auto* b = MakeButton(Panel1, name, caption, glyph);
    anchors->Place(b, {left, 21, 75, 25}, kTop | kRight);
    return b;
  };
  BitBtn4 = button("BitBtn4", "&Copia", QIcon(Text(publisher::kGlyphCopia)), 398);
  BitBtn2 = button("BitBtn2", "&Salva", QIcon(Text(publisher::kGlyphSalva)), 474);
  BitBtn5 = button("BitBtn5", "S&tampa\u2026", QIcon(Text(publisher::kGlyphStampa)), 550);
  BitBtn3 = button("BitBtn3", "&Info", QIcon(Text(publisher::kGlyphInfo)), 626);
  BitBtn1 = button("BitBtn1", "C&hiudi", style()->standardIcon(QStyle::SP_DialogCancelButton), 702);
  connect(BitBtn4, &QPushButton::clicked, this, &TForm2::BitBtn4Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm2::BitBtn2Click);
  connect(BitBtn5, &QPushButton::clicked, this, &TForm2::BitBtn5Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TForm2::BitBtn3Click);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  // Nothing drawn yet: nothing to save, print or copy.
  BitBtn2->setEnabled(false);
  BitBtn5->setEnabled(false);
  BitBtn4->setEnabled(false);

  BuildSizeStrip();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel2);
  layout->addWidget(ScrollBox1, 1);
  layout->addWidget(ReadinessLine1);
  layout->addWidget(GradeLine1);
  layout->addWidget(Panel1);

  QWidget::setTabOrder(BitBtn1, BitBtn2);
  QWidget::setTabOrder(BitBtn2, BitBtn5);
  QWidget::setTabOrder(BitBtn5, SpinEdit1);
  QWidget::setTabOrder(SpinEdit1, SpinEdit2);
  QWidget::setTabOrder(SpinEdit2, Edit1);
  QWidget::setTabOrder(Edit1, BitBtn3);
  QWidget::setTabOrder(BitBtn3, BitBtn4);
  QWidget::setTabOrder(BitBtn4, ScrollBox1);
  // The strip above the picture, left to right, after the picture.
  QWidget* strip[] = {ScrollBox1,   ComboBox2,      RadioButton1, SpinBox1,
                      RadioButton2, DoubleSpinBox1, ComboBox3,    ComboBox4};
  for (std::size_t i = 1; i < std::size(strip); ++i) QWidget::setTabOrder(strip[i - 1], strip[i]);

  // The narrowest window whose right-hand group (the hint and the buttons, anchored to the right
  // edge) still clears "Spessore" and its spin edit, and a picture area that keeps its scroll
  // bars usable.
  const int leftGroupRight = Edit1->geometry().right() + 1;
  const int rightGroupWidth = kClientWidth - BitBtn4->x();
  setMinimumSize(
      std::max(leftGroupRight + kMinimumGap + rightGroupWidth, Panel2->minimumSizeHint().width()),
      Panel1->height() + Panel2->height() + GradeLine::kHeight + kMinimumPictureHeight);
  resize(kClientWidth, kClientHeight + Panel2->height());
  SaveFilter = SaveFilters().front();
  ChooseSaveName = [this](QWidget* parent, const QString& previousName) {
    return AskSaveName(parent, previousName, &SaveFilter);
  };
}

void TForm2::ShowBarcode(const QString& code, SymbologyChoice chosen) {
  BarHeight = SpinEdit1->Value();
  ModuleWidth = static_cast<double>(SpinEdit2->Value());
  typed_ = code.toStdU16String();
  CurrentChoice = chosen;
  // The indicator belongs to the GTIN-14 of a carton: only the GS1 kinds take it.
  const bool gs1 = chosen && IsGs1(*chosen);
  Edit1->setEnabled(gs1);
  Label5->setEnabled(gs1);
  TakeCode();
  Redraw();
  SetCodeCaption(QString::fromStdU16String(CurrentCode));
  setWindowTitle(Title(inputRefused_));
  // Arrows change the height at once.
  SpinEdit1->setFocus();
  // Modal towards the main window only, so that the information window stays usable.
  setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  exec();
}

void TForm2::TakeCode() {
  const SymbologyChoice chosen = CurrentChoice;
  const QString digit = Edit1->text();
  SymbolRequest request{*typed_, chosen, std::nullopt, {}};
  if (Edit1->isEnabled() && digit.size() == 1 && digit[0].isDigit())
    request.Indicator = digit[0].digitValue();
  // The one rule for a typed code, once: the caption, the picture, the status line and the grade
  // take the symbol resolved.
  symbol_ = Resolve(request);
  const Symbol& reading = symbol_;
  CurrentCode = reading.Code;
  inputRefused_ = static_cast<bool>(reading.Refusal);
  if (reading.Refusal)
    SetStatus(StatusTopic::InputRefused, StatusSeverity::Error,
              QString::fromStdString(reading.Refusal.message()),
              QString::fromStdString(reading.Refusal.message()) +
                  (chosen ? QStringLiteral(".\nUn testo che non \u00e8 un numero del tipo scelto "
                                           "non \u00e8 disegnato, perch\u00e9 il suo simbolo si "
                                           "leggerebbe come un altro numero o non si leggerebbe.")
                          : QStringLiteral(
                                ".\nUn codice EAN-13 ha 13 cifre, un UPC-A 12 e un EAN-8 8: un "
                                "altro testo non \u00e8 disegnato, perch\u00e9 il suo simbolo "
                                "si leggerebbe come un altro numero o non si leggerebbe.")));
  else
    ClearStatus(StatusTopic::InputRefused);
  // A GTIN-14 made from a GTIN-13 with a wrong check digit reads: it is not drawn as typed.
  if (!reading.Warning.empty())
    SetStatus(StatusTopic::CheckDigit, StatusSeverity::Warning,
              QString::fromStdString(reading.Warning + reading.Drawn),
              QString::fromStdString(reading.Warning + reading.Drawn) +
                  (reading.Drawn.empty()
                       ? QStringLiteral(".\nIl codice \u00e8 disegnato cos\u00ec come \u00e8 "
                                        "stato scritto e non si legge: controllatelo prima di "
                                        "stampare.")
                       : QStringLiteral(".\nControllate il GTIN-13 prima di stampare.")));
  else
    ClearStatus(StatusTopic::CheckDigit);
  if (!reading.Note.empty())
    SetStatus(StatusTopic::Note, StatusSeverity::Information, QString::fromStdString(reading.Note),
              {});
  else if (reading.Trimmed)
    SetStatus(StatusTopic::Note, StatusSeverity::Information,
              QStringLiteral("Spazi tolti prima e dopo il codice"), {});
  else
    ClearStatus(StatusTopic::Note);
}

QString TForm2::Title(bool refused) {
  // What the window draws: the kind and the code, then the publisher.
  const QString publisherCaption = QString::fromStdU16String(publisher::WindowCaption());
  if (refused) return QStringLiteral("Anteprima - ") + publisherCaption;
  const SymbolSettings settings = PreviewSettings();
  // A kind with a layout of its own drawn in its other form (a UPC-A as an EAN-13) is named after
  // the symbol drawn.
  // Static, from the process-wide CurrentCode and CurrentChoice: their symbol.
  const Symbol symbol = DrawnSymbol(CurrentChoice, CurrentCode);
  const KindRow& row = RowOf(symbol.Kind);
  const bool other = row.OwnLayout && !DrawsUpcA(settings, symbol);
  QString kind = QString::fromLatin1(SymbologyName(other ? KindOfForm(row.Form) : symbol.Kind));
  if (CurrentCode.find(u'+') != std::u16string::npos)
    kind += QStringLiteral(" con componente aggiuntiva");
  return QStringLiteral("Anteprima: %1 %2 - %3")
      .arg(kind, QString::fromStdU16String(CurrentCode), publisherCaption);
}

void TForm2::SetCodeCaption(const QString& code) {
  // A long code would run over "Altezza": its middle gives way, the tooltip keeps it whole.
  const QString prefix = QStringLiteral(" Codice a Barre: ");
  const QString suffix = QStringLiteral(" ");
  const QFontMetrics metrics(Label1->font());
  const int room = kCaptionMaxWidth - metrics.horizontalAdvance(prefix + suffix);
  const QString shown = metrics.elidedText(code, Qt::ElideMiddle, room);
  Label1->setText(prefix + shown + suffix);
  Label1->setToolTip(shown == code ? QString() : code);
  Label1->adjustSize();
}

void TForm2::SetStatus(StatusTopic topic, StatusSeverity severity, const QString& text,
                       const QString& tip) {
  status_[static_cast<std::size_t>(topic)] = StatusMessage{severity, text, tip};
  ShowStatus();
}

void TForm2::ClearStatus(StatusTopic topic) {
  status_[static_cast<std::size_t>(topic)].reset();
  ShowStatus();
}

QString TForm2::StatusText() const {
  return ReadinessLine1->Text();
}

void TForm2::ShowStatus() {
  // The first topic that has something to say; the read-back verdict when none has.
  for (const std::optional<StatusMessage>& message : status_) {
    if (!message) continue;
    ReadinessLine1->SetMessage(message->severity, message->text, message->tip);
    return;
  }
  ReadinessLine1->ClearMessage();
}

void TForm2::SpinEdit1Change() {
  BarHeight = SpinEdit1->Value();
  ModuleWidth = static_cast<double>(SpinEdit2->Value());
  Redraw();
}

void TForm2::BuildSizeStrip() {
  Panel2 = MakePanel(this, "Panel2");
  Panel2->setFixedHeight(kSizeStripHeight);
  auto* row = new QHBoxLayout(Panel2);
  row->setContentsMargins(8, 3, 8, 3);
  row->setSpacing(5);
  auto caption = [this](const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, Panel2);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
  };
  ComboBox2 = new QComboBox(Panel2);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->addItem(QStringLiteral("Schermo"));
  ComboBox2->addItem(QStringLiteral("Stampa GS1"));
  ComboBox2->setToolTip(
      QStringLiteral("Schermo: le misure di Altezza e Spessore, in pixel. Stampa GS1: il simbolo "
                     "alla sua misura vera, come codicebarre-cli --layout gs1: «Salva» e "
                     "«Copia» danno quei file"));
  RadioButton1 = new QRadioButton(QStringLiteral("In&grandimento"), Panel2);
  RadioButton1->setObjectName("RadioButton1");
  RadioButton1->setChecked(true);
  SpinBox1 = new QSpinBox(Panel2);
  SpinBox1->setObjectName("SpinBox1");
  SpinBox1->setRange(10, 1000);
  SpinBox1->setValue(100);
  SpinBox1->setSuffix(QStringLiteral(" %"));
  SpinBox1->setToolTip(QStringLiteral("Del modulo nominale GS1 (EAN/UPC 0,330 mm): da 80 a 200 %"));
  RadioButton2 = new QRadioButton(QStringLiteral("&X"), Panel2);
  RadioButton2->setObjectName("RadioButton2");
  DoubleSpinBox1 = new QDoubleSpinBox(Panel2);
  DoubleSpinBox1->setObjectName("DoubleSpinBox1");
  DoubleSpinBox1->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
  DoubleSpinBox1->setDecimals(3);
  DoubleSpinBox1->setRange(0.05, 10);
  DoubleSpinBox1->setSingleStep(0.01);
  DoubleSpinBox1->setValue(kNominalModuleMm);
  DoubleSpinBox1->setSuffix(QStringLiteral(" mm"));
  DoubleSpinBox1->setToolTip(
      QStringLiteral("Il modulo X in millimetri (EAN/UPC da 0,264 a 0,660)"));
  ComboBox3 = new QComboBox(Panel2);
  ComboBox3->setObjectName("ComboBox3");
  ComboBox3->addItem(QStringLiteral("vettoriale"), 0.0);
  for (int dpi : {150, 200, 203, 300, 360, 406, 600, 720, 1200})
    ComboBox3->addItem(QStringLiteral("%1 dpi").arg(dpi), static_cast<double>(dpi));
  ComboBox3->setToolTip(
      QStringLiteral("La risoluzione della stampante: X e le barre in punti interi, scritta nei "
                     "file; vettoriale: SVG, PDF ed EPS esatti al millesimo di millimetro, BMP e "
                     "PNG a 96 dpi"));
  ComboBox4 = new QComboBox(Panel2);
  ComboBox4->setObjectName("ComboBox4");
  ComboBox4->addItem(QStringLiteral("Adatta"), 0.0);
  for (int percent : {25, 50, 100, 200, 400})
    ComboBox4->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
  ComboBox4->setCurrentIndex(ComboBox4->findData(1.0));
  ComboBox4->setToolTip(QStringLiteral(
      "Adatta: tutto il simbolo in vista; 100 %: i pixel veri (Schermo) o la misura vera"));
  // "Adatta (37 %)" names the zoom it took: room for it.
  ComboBox4->setMinimumContentsLength(11);
  ComboBox4->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

  Label6 = caption("Label6", QStringLiteral("&Misura:"), ComboBox2);
  Label7 = caption("Label7", QStringLiteral("Ris&oluzione:"), ComboBox3);
  Label8 = caption("Label8", QStringLiteral("&Zoom:"), ComboBox4);
  row->addWidget(Label6);
  row->addWidget(ComboBox2);
  row->addWidget(RadioButton1);
  row->addWidget(SpinBox1);
  row->addWidget(RadioButton2);
  row->addWidget(DoubleSpinBox1);
  row->addWidget(Label7);
  row->addWidget(ComboBox3);
  row->addStretch(1);
  row->addWidget(Label8);
  row->addWidget(ComboBox4);

  auto sizesChanged = [this] {
    SizeChoiceChanged();
    Redraw();
  };
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, sizesChanged);
  connect(RadioButton1, &QRadioButton::toggled, this, sizesChanged);
  connect(SpinBox1, &QSpinBox::valueChanged, this, sizesChanged);
  connect(DoubleSpinBox1, &QDoubleSpinBox::valueChanged, this, sizesChanged);
  connect(ComboBox3, &QComboBox::currentIndexChanged, this, sizesChanged);
  connect(ComboBox4, &QComboBox::currentIndexChanged, this, [this] { ApplyZoom(); });
  SizeChoiceChanged();
}

void TForm2::SizeChoiceChanged() {
  const bool print = PrintSize();
  // Each size applies to its own choice only.
  for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, Label7, ComboBox3})
    w->setEnabled(print);
  SpinBox1->setEnabled(print && RadioButton1->isChecked());
  DoubleSpinBox1->setEnabled(print && RadioButton2->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label3, SpinEdit1, SpinEdit2})
    w->setEnabled(!print);
  ReadinessLine1->SetPrintSize(print);
}

bool TForm2::PrintSize() const {
  return ComboBox2->currentIndex() == 1;
}

std::optional<double> TForm2::PrinterDpi() const {
  const double dpi = ComboBox3->currentData().toDouble();
  return dpi > 0 ? std::optional<double>(dpi) : std::nullopt;
}

PrintSizes TForm2::AskedPrintSizes(bool onlyExactVector) const {
  // As codicebarre-cli --layout gs1 [--magnification P | --x MM] [--dpi N] asks for them.
  PrintSizes p;
  p.Layout = SymbolLayout::Gs1;
  p.Chosen = CurrentChoice;
  if (RadioButton2->isChecked())
    p.XMm = DoubleSpinBox1->value();
  else
    p.Magnification = SpinBox1->value();
  p.Dpi = PrinterDpi();
  p.OnlyExactVectorFiles = onlyExactVector && !p.Dpi;
  return p;
}

Error TForm2::PrintDrawing(FileKind kind, Drawing* out, SymbolSettings* used) const {
  const PrintSizes sizes = AskedPrintSizes(IsVector(kind));
  if (!ModuleDotsOf(sizes)) {
    const double x = AskedXMm(sizes).value_or(0);
    const double dpi = sizes.Dpi.value_or(kScreenDpi);
    return Error("X = " + DecimalComma(x, 4) + " mm è meno di un punto a " + DecimalComma(dpi, 0) +
                 " dpi (un punto è " + DecimalComma(25.4 / dpi, 3) + " mm)");
  }
  const SymbolSettings settings = SettingsOf(sizes);
  if (used) *used = settings;
  const DrawingTarget target = IsVector(kind) ? DrawingTarget::Vector : DrawingTarget::Raster;
  Result<Drawing> drawing = DrawSymbol(settings, symbol_, target);
  if (!drawing) return drawing.error();
  *out = std::move(*drawing);
  return {};
}

bool TForm2::RedrawPrint() {
  HideSizeError();
  ClearStatus(StatusTopic::NothingDrawn);
  if (inputRefused_) {
    ClearPicture();
    return false;
  }
  // Shown and read back as "Salva" writes it: exact with "vettoriale", else on the printer's dots.
  Drawing drawing;
  const FileKind shownKind = PrinterDpi() ? FileKind::Png : FileKind::Svg;
  Error why;
  try {
    why = PrintDrawing(shownKind, &drawing);
    if (!why) {
      // A vector file is read as a printer of 300 dpi will draw it, as the command line does.
      printed_ = PrinterDpi() ? drawing : readback::AtPrinterResolution(drawing, 300);
      printedPicture_ = RasterizeDrawing(printed_);
    }
  } catch (const std::bad_alloc&) {
    why = Error("memoria insufficiente");
  }
  if (why) {
    ClearPicture();
    SetStatus(StatusTopic::NothingDrawn, StatusSeverity::Warning,
              QStringLiteral("Niente da disegnare: ") + QString::fromStdString(why.message()), {});
    return false;
  }
  drawing_ = std::move(drawing);
  ShowTrueSize();
  SetSizeCaption(FromUtf8(SizeCaption(*drawing_, FileKind::Svg)));
  ReadinessLine1->Check(printed_, printedPicture_, symbol_);
  // Graded as the command line grades the file: its own drawing, at the printer chosen there.
  GradeLine1->Grade(*drawing_, symbol_.Kind);
  pictureCode_ = CurrentCode;
  EnableActions();
  return true;
}

double TForm2::ShownZoom(QSizeF natural) {
  const double asked = ComboBox4->currentData().toDouble();
  double zoom = asked;
  if (!(asked > 0)) {
    // "Adatta": the whole symbol in the picture's area, never beyond 8 times.
    const QSize room = ScrollBox1->viewport()->size() - QSize(2, 2);
    zoom = natural.width() > 0 && natural.height() > 0
               ? std::min(room.width() / natural.width(), room.height() / natural.height())
               : 1.0;
    zoom = std::clamp(zoom, 0.02, 8.0);
    ComboBox4->setItemText(0, QStringLiteral("Adatta (%1 %)").arg(std::lround(zoom * 100)));
  } else {
    ComboBox4->setItemText(0, QStringLiteral("Adatta"));
  }
  return zoom;
}

void TForm2::ShowTrueSize() {
  if (!drawing_) return;
  // At 100 % a millimetre of the symbol is a millimetre at the screen's 96 pixels per inch.
  const double mm = MmPerUnit(*drawing_);
  const QSizeF natural(drawing_->Width * mm / 25.4 * kScreenDpi,
                       drawing_->Height * mm / 25.4 * kScreenDpi);
  const double zoom = ShownZoom(natural);
  const int w = std::max(1, static_cast<int>(std::ceil(natural.width() * zoom)));
  const int h = std::max(1, static_cast<int>(std::ceil(natural.height() * zoom)));
  // Three dots a pixel, smoothed down: bars thinner than a pixel stay visible as grey.
  constexpr int kOversample = 3;
  QImage big(w * kOversample, h * kOversample, QImage::Format_RGB32);
  if (big.isNull()) return;
  big.fill(Qt::white);
  {
    QPainter painter(&big);
    PaintDrawing(painter, *drawing_, kScreenDpi * zoom * kOversample);
  }
  Image1->SetZoom(1);
  SetPicture(FromQImage(big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TForm2::ApplyZoom() {
  if (PrintSize()) {
    ShowTrueSize();
    return;
  }
  const QImage& picture = Image1->Picture();
  Image1->SetZoom(ShownZoom(QSizeF(picture.size())));
}

void TForm2::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  // "Adatta" follows the room the picture's area has, once laid out and at every resize.
  if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize &&
      !(ComboBox4->currentData().toDouble() > 0) && !Image1->Picture().isNull())
    QTimer::singleShot(0, this, [this] {
      if (!(ComboBox4->currentData().toDouble() > 0) && !Image1->Picture().isNull()) ApplyZoom();
    });
  return QDialog::eventFilter(watched, event);
}

void TForm2::EnableActions() {
  BitBtn2->setEnabled(true);
  // Every kind goes on labels.
  BitBtn5->setEnabled(true);
  BitBtn4->setEnabled(true);
}

bool TForm2::Redraw() {
  if (PrintSize()) return RedrawPrint();
  if (inputRefused_) {
    // Not an EAN number: no picture, whatever the sizes.
    ClearPicture();
    return false;
  }
  bool drew = false;
  bool refused = false;
  try {
    // One drawing serves the picture shown and, kept, the vector formats of "Salva" and "Copia".
    Result<RenderedPicture> rendered = RedrawBarcode(PreviewSettings(), symbol_);
    if (rendered) {
      SetPicture(std::move(rendered->Picture));
      SetSizeCaption(rendered->Caption);
      drawing_ = std::move(rendered->Drawn);
      ReadinessLine1->Check(*drawing_, Picture(), symbol_);
      GradeLine1->Grade(*drawing_, symbol_.Kind);
      drew = true;
    } else if (rendered.error().kind() == ErrorKind::Size) {
      // Sizes too large to draw are said beside the sizes; settings that draw nothing below.
      refused = true;
      ShowSizeError(QString::fromStdString(rendered.error().message()));
    }
  } catch (const std::bad_alloc&) {
    refused = true;
    ShowSizeError("Memoria insufficiente per un'immagine di queste dimensioni.");
  } catch (const std::exception& e) {
    // Nothing may leave a Qt event handler; the message is all that can be done here.
    ShowError(kErrorBox, QString::fromUtf8(e.what()));
  }
  // The warning speaks of the sizes it was shown for; any other sizes make it stale.
  if (!refused) HideSizeError();
  if (!drew && !refused && !ScreenDrawable(PreviewSettings())) {
    // Name the size that stops the drawing, and the least value that draws.
    QStringList reasons;
    if (BarHeight <= kMaxUndrawnBarHeight)
      reasons << QStringLiteral("altezza troppo piccola, almeno %1 pixel")
                     .arg(kMaxUndrawnBarHeight + 1);
    if (!(ModuleWidth > 0.0)) reasons << QStringLiteral("spessore troppo piccolo, almeno 1 pixel");
    SetStatus(StatusTopic::NothingDrawn, StatusSeverity::Warning,
              QStringLiteral("Niente da disegnare: ") + reasons.join(QStringLiteral("; ")), {});
  } else
    ClearStatus(StatusTopic::NothingDrawn);
  if (drew) {
    pictureCode_ = CurrentCode;
    EnableActions();
    ApplyZoom();
  } else if (pictureCode_ != CurrentCode) {
    // Sizes that cannot be drawn keep the same code's picture; another code's picture would
    // show, save and copy the wrong barcode.
    ClearPicture();
  }
  return drew;
}

void TForm2::ClearPicture() {
  Image1->SetPicture({});
  ReadinessLine1->Clear();
  GradeLine1->Clear();
  drawing_.reset();
  pictureCode_.reset();
  Label4->setText(QStringLiteral("Dimensioni:"));
  Label4->adjustSize();
  BitBtn2->setEnabled(false);
  BitBtn5->setEnabled(false);
  BitBtn4->setEnabled(false);
}

// The image control owns the picture and shows its pixels in place: a redraw while an arrow is
// held allocates and touches one picture, not two.
void TForm2::SetPicture(gfx::Bitmap picture) {
  Image1->SetPicture(std::move(picture));
}

const gfx::Bitmap& TForm2::Picture() const {
  return Image1->Bitmap();
}

void TForm2::SetSizeCaption(const std::u16string& caption) {
  Label4->setText(QString::fromStdU16String(caption));
  Label4->adjustSize();
}

const QStringList& TForm2::SaveFilters() {
  static const QStringList filters = [] {
    QStringList list;
    for (const FileKindInfo& info : FileKinds())
      list.append(QString::fromStdString(DialogFilter(info.kind)));
    return list;
  }();
  return filters;
}

namespace {

// The name the user typed, when the system's own dialog added the filter's extension to a name
// that carries another offered format's ("nome.png" + ".bmp"): that name chooses the format.
QString TypedName(const QString& returned, const QString& filter) {
  if (!platform::SaveDialogAddsFilterExtension()) return returned;
  for (const FileKindInfo& info : FileKinds()) {
    if (filter != QString::fromStdString(DialogFilter(info.kind))) continue;
    const QString added = QString::fromLatin1(Extension(info.kind).data(),
                                              static_cast<qsizetype>(Extension(info.kind).size()));
    if (!returned.endsWith(added, Qt::CaseInsensitive)) return returned;
    const QString typed = returned.chopped(added.size());
    const std::optional<FileKind> kind = KindFromFileName(typed.toUtf8().toStdString());
    if (kind && *kind != info.kind &&
        TForm2::SaveFilters().contains(QString::fromStdString(DialogFilter(*kind))))
      return typed;
  }
  return returned;
}

}  // namespace

QString TForm2::AskSaveName(QWidget* parent, const QString& previousName, QString* filter) {
  // The first time, the folder the system proposes for pictures, if it has one; then the name
  // last used, in its folder.
  QString start = previousName;
  if (start.isEmpty()) {
    const std::filesystem::path pictures = platform::FirstSaveFolder();
    if (!pictures.empty()) start = QString::fromStdU16String(pictures.u16string());
  }
  QFileDialog dialog(parent, "Nome file su cui salvare", start, SaveFilters().join(";;"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The name written may differ from the one typed (an extension added or changed): "Salva"
  // asks about that one, once the name is settled.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (filter && SaveFilters().contains(*filter)) dialog.selectNameFilter(*filter);
  // Qt's own dialog sizes its columns for English figures ("128.88 GB"): widened to their
  // captions, so that "Dimensione" shows whole, and the names' column, which Qt makes wide,
  // given what room is left once the dialog is up, so that the date stays in view. A native
  // dialog has no such view.
  auto fitColumns = [&dialog] {
    auto* view = dialog.findChild<QTreeView*>();
    if (!view) return;
    QHeaderView* header = view->header();
    int others = 0;
    for (int section = 1; section < header->count(); ++section) {
      header->resizeSection(
          section, std::max(header->sectionSize(section), header->sectionSizeHint(section)));
      others += header->sectionSize(section);
    }
    if (view->isVisible())
      header->resizeSection(
          0, std::max(header->sectionSizeHint(0), view->viewport()->width() - others));
  };
  fitColumns();
  QTimer::singleShot(0, &dialog, fitColumns);
  if (dialog.exec() != QDialog::Accepted) return {};
  if (filter) *filter = dialog.selectedNameFilter();
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : TypedName(files.front(), dialog.selectedNameFilter());
}

namespace {

// The offered kind whose extension the name ends with, if any.
std::optional<FileKind> OfferedKindOfName(const QString& name) {
  const std::optional<FileKind> kind = KindFromFileName(name.toUtf8().toStdString());
  if (kind && TForm2::SaveFilters().contains(QString::fromStdString(DialogFilter(*kind))))
    return kind;
  return std::nullopt;
}

// The kind of file the filter stands for; BMP for a filter that is not one of SaveFilters().
FileKind KindOfFilter(const QString& filter) {
  for (const FileKindInfo& info : FileKinds())
    if (filter == QString::fromStdString(DialogFilter(info.kind))) return info.kind;
  return FileKind::Bmp;
}

// The file's name for the kind: BMP forces its extension as it always did; another kind's
// extension is appended unless the name already ends with it ("etichetta.v2" -> ".v2.pdf").
std::u16string NameForKind(const QString& chosen, FileKind kind) {
  const QString extension =
      QString::fromLatin1(Extension(kind).data(), static_cast<qsizetype>(Extension(kind).size()));
  if (kind == FileKind::Bmp) return ForceExtension(chosen.toStdU16String(), u"bmp");
  if (chosen.endsWith(extension, Qt::CaseInsensitive)) return chosen.toStdU16String();
  return (chosen + extension).toStdU16String();
}

}  // namespace

void TForm2::BitBtn2Click() {
  const QString chosen = ChooseSaveName ? ChooseSaveName(this, LastSaveName) : QString();
  if (chosen.isEmpty()) return;
  LastSaveName = chosen;
  // A name that ends in an offered format's extension is written in that format, under that
  // name; the filter decides for any other name. The picture shown, at the screen's 96 dpi.
  const std::optional<FileKind> named = OfferedKindOfName(chosen);
  FileFormat format{named ? *named : KindOfFilter(SaveFilter)};
  const std::u16string name = named ? chosen.toStdU16String() : NameForKind(chosen, format.Kind);
  if (!ConfirmReplace(QString::fromStdU16String(name))) return;
  const std::filesystem::path path(name);
  // The writer refuses, in Italian, what must not be replaced: a device, a FIFO, a read-only or
  // hard-linked one; it follows a symbolic link to the file it names.
  std::string reason;
  try {
    Error e;
    if (!drawing_) {
      e = Error("nessun disegno da salvare");
    } else if (PrintSize()) {
      // "Stampa GS1": the file codicebarre-cli --layout gs1 writes for the same sizes, drawn for
      // its kind (a vector one exactly, without a resolution), the resolution stated in it.
      Drawing drawing;
      SymbolSettings used;
      e = PrintDrawing(format.Kind, &drawing, &used);
      format.Dpi = used.Dpi;
      if (!e) e = Save(drawing, format, path);
    } else {
      e = Save(*drawing_, format, path, &Picture());
    }
    if (e) reason = e.message();
  } catch (const std::bad_alloc&) {
    reason = "memoria insufficiente";
  } catch (const std::exception& e) {
    reason = e.what();
  }
  if (!reason.empty())
    ShowError(kSaveErrorBox, QString("Impossibile salvare l'immagine nel file\n%1\n\n%2")
                                 .arg(QString::fromStdU16String(name), QString::fromUtf8(reason)));
}

bool TForm2::ConfirmReplace(const QString& name) {
  const QFileInfo file(name);
  // Nothing to lose; a folder and the like are refused by the writer with their reason.
  if (!file.exists() || file.isDir()) return true;
  // Qt's own question, in Qt's own Italian, and "No" unless the user says otherwise.
  QMessageBox box(
      QMessageBox::Warning, "Nome file su cui salvare",
      QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(file.fileName()),
      QMessageBox::Yes | QMessageBox::No, this);
  box.setObjectName(kReplaceBox);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void TForm2::BitBtn5Click() {
  // The code shown, on labels: the print window draws it in the GS1 layout at the printer's
  // resolution, whatever the preview's pixel sizes.
  if (!pictureCode_) return;
  try {
    ShowPrintWindow(this, *pictureCode_, CurrentChoice);
  } catch (const std::exception& e) {
    ShowError(kErrorBox, QString::fromUtf8(e.what()));
  }
}

void TForm2::BitBtn3Click() {
  try {
    ShowInfo();
  } catch (const std::exception& e) {
    ShowError(kErrorBox, QString::fromUtf8(e.what()));
  }
}

void TForm2::BitBtn4Click() {
  if (Image1->Picture().isNull()) return;  // nothing drawn yet: nothing to copy
  bool copied = false;
  {
    BusyCursor busy;
    auto bytes = [](const std::vector<std::uint8_t>& file) {
      return QByteArray(reinterpret_cast<const char*>(file.data()),
                        static_cast<qsizetype>(file.size()));
    };
    // A program that pastes a PNG gets the bytes "Salva" writes, not the toolkit's encoding;
    // programs that take vector data (a word processor's paste) get the same drawing as SVG.
    std::vector<std::uint8_t> png;
    std::vector<std::uint8_t> svg;
    // A copy of its own: the clipboard outlives the picture the window shows.
    QImage image;
    if (PrintSize()) {
      // "Stampa GS1": the PNG and the SVG "Salva" writes, at the printer's resolution (stated in
      // the PNG and in the image offered, so that a paste keeps the print size) and true size.
      Drawing raster, vector;
      SymbolSettings used;
      if (!PrintDrawing(FileKind::Png, &raster, &used)) {
        const gfx::Bitmap picture = RasterizeDrawing(raster);
        image = ToQImage(picture);
        const int perMetre = static_cast<int>(std::lround(used.Dpi / 0.0254));
        image.setDotsPerMeterX(perMetre);
        image.setDotsPerMeterY(perMetre);
        if (Encode(picture, {FileKind::Png, 0, used.Dpi}, &png)) png.clear();
      }
      if (PrintDrawing(FileKind::Svg, &vector) || Encode(vector, {FileKind::Svg}, &svg))
        svg.clear();
    } else {
      image = Image1->Picture().copy();
      if (Encode(Picture(), {FileKind::Png}, &png)) png.clear();
      if (!drawing_ || Encode(*drawing_, {FileKind::Svg}, &svg)) svg.clear();
    }
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard && !image.isNull()) {
      auto* offer = new QMimeData;
      offer->setImageData(image);
      if (!png.empty()) offer->setData("image/png", bytes(png));
      if (!svg.empty()) offer->setData("image/svg+xml", bytes(svg));
      clipboard->setMimeData(offer);
      // Qt reports no failure; a clipboard that did not take the picture offers none back.
      const QMimeData* offered = clipboard->mimeData();
      copied = offered && offered->hasImage();
    }
  }
  if (!copied)
    ShowError(kErrorBox,
              QStringLiteral("Impossibile copiare l'immagine negli appunti: gli appunti "
                             "del sistema non sono disponibili o la memoria non basta."));
}

void TForm2::keyPressEvent(QKeyEvent* event) {
  // Escape closes the window as "Chiudi" does (QDialog's own handling).
  QDialog::keyPressEvent(event);
}

QMessageBox* TForm2::MessageBox(const char* name) {
  if (auto* box = findChild<QMessageBox*>(name, Qt::FindDirectChildrenOnly)) return box;
  auto* box = new QMessageBox(this);
  box->setObjectName(name);
  box->setWindowTitle("Codice a Barre");
  box->setStandardButtons(QMessageBox::Ok);
  return box;
}

void TForm2::ShowSizeError(const QString& text) {
  // Shown beside the window without taking the focus, so typing in a spin edit goes on.
  QMessageBox* box = MessageBox(kSizeErrorBox);
  box->setIcon(QMessageBox::Warning);
  box->setText(text);
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_ShowWithoutActivating);
  sizeRefused_ = true;
  if (isVisible())
    ShowInFront(box);
  else  // not shown yet: the box follows the window up, unless the refusal is over by then
    QTimer::singleShot(0, box, [this, box] {
      if (sizeRefused_ && isVisible()) ShowInFront(box);
    });
}

void TForm2::ShowInFront(QMessageBox* box) {
  // On X11 a window manager may stack a modal window above everything of its program, its own
  // boxes included (openbox puts the preview back over the box at a click on the preview): the
  // box asks to stay above. Elsewhere an owned window always stays in front of its owner.
  if (QGuiApplication::platformName() == QLatin1String("xcb") &&
      !box->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    box->setWindowFlag(Qt::WindowStaysOnTopHint);  // before it is shown: a change hides it
  box->show();
  box->raise();
}

void TForm2::HideSizeError() {
  sizeRefused_ = false;
  if (auto* box = findChild<QMessageBox*>(kSizeErrorBox, Qt::FindDirectChildrenOnly)) box->hide();
}

void TForm2::done(int result) {
  // A separate window: hiding the preview would leave it floating over the main window.
  HideSizeError();
  QDialog::done(result);
}

void TForm2::ShowError(const char* name, const QString& text) {
  QMessageBox* box = MessageBox(name);
  box->setIcon(QMessageBox::Critical);
  box->setText(text);
  if (!box->isVisible()) box->open();
}

void ShowBarcode(const QString& code, SymbologyChoice chosen) {
  if (!Form2) Form2 = new TForm2(QApplication::activeWindow());
  Form2->ShowBarcode(code, chosen);
}

}  // namespace codicebarre
