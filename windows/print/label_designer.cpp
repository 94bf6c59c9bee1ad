#include "windows/print/label_designer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "util/decimal.h"
#include "windows/controls/decimal_spin_box.h"
#include "windows/controls/look.h"
#include "windows/print/drawing_painter.h"

namespace codicebarre {
namespace {

const struct {
  design::FieldKind kind;
  const char* caption;
} kKinds[] = {
    {design::FieldKind::Text, "Testo"},        {design::FieldKind::Symbol, "Simbolo"},
    {design::FieldKind::Price, "Prezzo"},      {design::FieldKind::Date, "Data"},
    {design::FieldKind::Counter, "Contatore"}, {design::FieldKind::Line, "Linea"},
    {design::FieldKind::Frame, "Riquadro"},    {design::FieldKind::DigitalLink, "QR Code GS1"},
};

QString Caption(design::FieldKind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return QString::fromUtf8(k.caption);
  return {};
}

double Snap(double mm, double step) {
  return std::round(mm / step) * step;
}

// Within the label: the box's corner where it still fits, its size no larger than the label.
void KeepInside(design::Field& f, const design::LabelDesign& d) {
  f.WidthMm = std::clamp(f.WidthMm, 0.5, d.WidthMm);
  f.HeightMm = std::clamp(f.HeightMm, 0.5, d.HeightMm);
  f.LeftMm = std::clamp(f.LeftMm, 0.0, d.WidthMm - f.WidthMm);
  f.TopMm = std::clamp(f.TopMm, 0.0, d.HeightMm - f.HeightMm);
}

QString Line(const design::Field& f, int index) {
  QString what = !f.Column.empty()
                     ? QStringLiteral("colonna «%1»").arg(QString::fromStdString(f.Column))
                 : !f.Text.empty() ? QStringLiteral("«%1»").arg(QString::fromStdString(f.Text))
                                   : QString();
  return QStringLiteral("%1. %2%3")
      .arg(index + 1)
      .arg(Caption(f.Kind), what.isEmpty() ? QString() : QStringLiteral(": ") + what);
}

QDoubleSpinBox* MmBox(const char* name, double most) {
  auto* edit = new TDecimalSpinBox;
  edit->setObjectName(name);
  edit->setRange(0, most);
  edit->setDecimals(1);
  edit->setSingleStep(0.5);
  edit->setSuffix(QStringLiteral(" mm"));
  edit->setKeyboardTracking(false);
  return edit;
}

}  // namespace

// One change of the design: the whole design before and after it (a design is a few fields).
class DesignCommand : public QUndoCommand {
 public:
  DesignCommand(TLabelDesigner* designer, design::LabelDesign before, design::LabelDesign after,
                int selectedBefore, int selectedAfter, const QString& what)
      : QUndoCommand(what),
        designer_(designer),
        before_(std::move(before)),
        after_(std::move(after)),
        selectedBefore_(selectedBefore),
        selectedAfter_(selectedAfter) {}
  void undo() override {
    designer_->selected_ = selectedBefore_;
    designer_->Put(before_);
  }
  void redo() override {
    designer_->selected_ = selectedAfter_;
    designer_->Put(after_);
  }

 private:
  TLabelDesigner* designer_;
  design::LabelDesign before_, after_;
  int selectedBefore_, selectedAfter_;
};

LabelView::LabelView(TLabelDesigner* designer) : QWidget(designer), designer_(designer) {
  setObjectName("LabelView");
  setMinimumSize(240, 160);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setFocusPolicy(Qt::StrongFocus);
  setToolTip(
      QStringLiteral("Trascinare un campo per spostarlo, il suo angolo per ridimensionarlo; "
                     "frecce: 0,1 mm"));
}

QRectF LabelView::LabelRect() const {
  const design::LabelDesign& d = designer_->Design();
  if (!(d.WidthMm > 0) || !(d.HeightMm > 0)) return {};
  const double room = 10;
  const double scale =
      std::min((width() - 2 * room) / d.WidthMm, (height() - 2 * room) / d.HeightMm);
  if (!(scale > 0)) return {};
  const double w = d.WidthMm * scale, h = d.HeightMm * scale;
  return {(width() - w) / 2, (height() - h) / 2, w, h};
}

double LabelView::Scale() const {
  const QRectF label = LabelRect();
  return label.isEmpty() ? 0 : label.width() / designer_->Design().WidthMm;
}

QPointF LabelView::ToWidget(double xMm, double yMm) const {
  const QRectF label = LabelRect();
  return {label.left() + xMm * Scale(), label.top() + yMm * Scale()};
}

QRectF LabelView::FieldRect(int index) const {
  const auto& fields = designer_->Design().Fields;
  if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) return {};
  const design::Field& f = fields[static_cast<std::size_t>(index)];
  return {ToWidget(f.LeftMm, f.TopMm), QSizeF(f.WidthMm * Scale(), f.HeightMm * Scale())};
}

void LabelView::Redraw() {
  picture_ = QImage();
  const QRectF label = LabelRect();
  if (!label.isEmpty() && designer_->Picture()) {
    const qreal ratio = devicePixelRatioF();
    const double dpi = Scale() * ratio * 3 * 25.4;
    QImage big(static_cast<int>(std::ceil(label.width() * ratio * 3)),
               static_cast<int>(std::ceil(label.height() * ratio * 3)), QImage::Format_RGB32);
    if (!big.isNull()) {
      big.fill(Qt::white);
      {
        QPainter painter(&big);
        PaintDrawing(painter, *designer_->Picture(), dpi);
      }
      picture_ = big.scaled(static_cast<int>(std::lround(label.width() * ratio)),
                            static_cast<int>(std::lround(label.height() * ratio)),
                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      picture_.setDevicePixelRatio(ratio);
    }
  }
  update();
}

void LabelView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Redraw();
}

void LabelView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Mid));
  const QRectF label = LabelRect();
  if (label.isEmpty()) return;
  const double corner = designer_->Design().CornerMm * Scale();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(label, corner, corner);
  if (!picture_.isNull()) painter.drawImage(label.topLeft(), picture_);
  painter.setBrush(Qt::NoBrush);
  const auto& fields = designer_->Design().Fields;
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    const QRectF box = FieldRect(i);
    const std::optional<std::string> refused = designer_->Refusal(i);
    const bool selected = i == designer_->Selected();
    QColor colour = refused    ? QColor(200, 0, 0)
                    : selected ? QColor(0, 90, 200)
                               : QColor(150, 150, 150);
    painter.setPen(QPen(colour, selected ? 2.0 : 1.0, selected ? Qt::SolidLine : Qt::DashLine));
    painter.drawRect(box);
    if (refused) {
      // The reason in place, in the field's box.
      painter.fillRect(box, QColor(200, 0, 0, 30));
      QFont small = font();
      small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.75));
      painter.setFont(small);
      painter.drawText(box.adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextWordWrap,
                       QString::fromStdString(*refused));
    }
    if (selected) {
      const QRectF handle(box.bottomRight() - QPointF(4, 4), QSizeF(8, 8));
      painter.fillRect(handle, colour);
    }
  }
}

void LabelView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  const QPointF at = event->position();
  // The selected field's corner first, then the topmost field under the pointer.
  const int selected = designer_->Selected();
  if (selected >= 0) {
    const QRectF box = FieldRect(selected);
    if (QRectF(box.bottomRight() - QPointF(6, 6), QSizeF(12, 12)).contains(at)) {
      drag_ = Drag::Resize;
      pressed_ = at;
      before_ = designer_->Design().Fields[static_cast<std::size_t>(selected)];
      return;
    }
  }
  const auto& fields = designer_->Design().Fields;
  for (int i = static_cast<int>(fields.size()); i-- > 0;)
    if (FieldRect(i).adjusted(-2, -2, 2, 2).contains(at)) {
      designer_->Select(i);
      drag_ = Drag::Move;
      pressed_ = at;
      before_ = fields[static_cast<std::size_t>(i)];
      return;
    }
  designer_->Select(-1);
}

void LabelView::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ == Drag::None || !(Scale() > 0)) return;
  const QPointF moved = (event->position() - pressed_) / Scale();
  design::Field f = before_;
  const double step = TLabelDesigner::kSnapMm;
  if (drag_ == Drag::Move) {
    f.LeftMm = Snap(before_.LeftMm + moved.x(), step);
    f.TopMm = Snap(before_.TopMm + moved.y(), step);
  } else {
    f.WidthMm = std::max(step, Snap(before_.LeftMm + before_.WidthMm + moved.x(), step) - f.LeftMm);
    f.HeightMm = std::max(step, Snap(before_.TopMm + before_.HeightMm + moved.y(), step) - f.TopMm);
    f.WidthMm = std::min(f.WidthMm, designer_->Design().WidthMm - f.LeftMm);
    f.HeightMm = std::min(f.HeightMm, designer_->Design().HeightMm - f.TopMm);
  }
  KeepInside(f, designer_->Design());
  designer_->Preview(f);
}

void LabelView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || drag_ == Drag::None) return;
  const Drag was = drag_;
  drag_ = Drag::None;
  const int selected = designer_->Selected();
  if (selected < 0) return;
  design::LabelDesign after = designer_->Design();
  const design::Field now = after.Fields[static_cast<std::size_t>(selected)];
  if (now == before_) return;
  // Undone as one change from where the press found it.
  design::LabelDesign before = after;
  before.Fields[static_cast<std::size_t>(selected)] = before_;
  designer_->Preview(before_);
  designer_->Apply(after, was == Drag::Move ? QStringLiteral("Sposta campo")
                                            : QStringLiteral("Ridimensiona campo"));
}

void LabelView::keyPressEvent(QKeyEvent* event) {
  const int selected = designer_->Selected();
  double dx = 0, dy = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      dx = -1;
      break;
    case Qt::Key_Right:
      dx = 1;
      break;
    case Qt::Key_Up:
      dy = -1;
      break;
    case Qt::Key_Down:
      dy = 1;
      break;
    case Qt::Key_Delete:
      if (selected >= 0) designer_->RemoveClick();
      return;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  if (selected < 0) return;
  design::LabelDesign after = designer_->Design();
  design::Field& f = after.Fields[static_cast<std::size_t>(selected)];
  const double step = TLabelDesigner::kKeyStepMm;
  f.LeftMm = Snap(f.LeftMm + dx * step, step);
  f.TopMm = Snap(f.TopMm + dy * step, step);
  KeepInside(f, after);
  if (after != designer_->Design()) designer_->Apply(after, QStringLiteral("Sposta campo"));
}

TLabelDesigner::TLabelDesigner(QWidget* parent) : QDialog(parent) {
  setObjectName("LabelDesigner");
  setWindowTitle(QStringLiteral("Progetta etichetta"));
  setFont(SansSerifFont(12));
  Undo = new QUndoStack(this);
  View = new LabelView(this);

  KindCombo = new QComboBox;
  KindCombo->setObjectName("KindCombo");
  for (const auto& k : kKinds)
    KindCombo->addItem(QString::fromUtf8(k.caption), static_cast<int>(k.kind));
  AddButton = new QPushButton(QStringLiteral("A&ggiungi campo"));
  AddButton->setObjectName("AddButton");
  RemoveButton = new QPushButton(QStringLiteral("&Rimuovi campo"));
  RemoveButton->setObjectName("RemoveButton");
  UndoButton = new QPushButton(QStringLiteral("&Annulla"));
  UndoButton->setObjectName("UndoButton");
  UndoButton->setToolTip(QStringLiteral("Ctrl+Z"));
  RedoButton = new QPushButton(QStringLiteral("Ri&fai"));
  RedoButton->setObjectName("RedoButton");
  RedoButton->setToolTip(QStringLiteral("Ctrl+Y"));
  SaveButton = new QPushButton(QStringLiteral("Sal&va modello…"));
  SaveButton->setObjectName("SaveButton");
  CloseButton = new QPushButton(QStringLiteral("C&hiudi"));
  CloseButton->setObjectName("CloseButton");
  for (QPushButton* b : {AddButton, RemoveButton, UndoButton, RedoButton, SaveButton, CloseButton})
    b->setAutoDefault(false);
  FieldList = new QListWidget;
  FieldList->setObjectName("FieldList");

  ColumnEdit = new QLineEdit;
  ColumnEdit->setObjectName("ColumnEdit");
  ColumnEdit->setPlaceholderText(QStringLiteral("nome, prezzo o un numero da 1"));
  TextEdit = new QLineEdit;
  TextEdit->setObjectName("TextEdit");
  TextEdit->setPlaceholderText(QStringLiteral("testo fisso"));
  BeforeEdit = new QLineEdit;
  BeforeEdit->setObjectName("BeforeEdit");
  BeforeEdit->setPlaceholderText(
      QStringLiteral("prima del valore: «Lotto », «da consumarsi entro il »"));
  SizeEdit = new TDecimalSpinBox;
  SizeEdit->setObjectName("SizeEdit");
  SizeEdit->setRange(4, 72);
  SizeEdit->setDecimals(1);
  SizeEdit->setSuffix(QStringLiteral(" pt"));
  SizeEdit->setKeyboardTracking(false);
  BoldCheck = new QCheckBox(QStringLiteral("&Grassetto"));
  BoldCheck->setObjectName("BoldCheck");
  AlignCombo = new QComboBox;
  AlignCombo->setObjectName("AlignCombo");
  AlignCombo->addItem(QStringLiteral("A sinistra"), static_cast<int>(design::Align::Left));
  AlignCombo->addItem(QStringLiteral("Al centro"), static_cast<int>(design::Align::Centre));
  AlignCombo->addItem(QStringLiteral("A destra"), static_cast<int>(design::Align::Right));
  RotationCombo = new QComboBox;
  RotationCombo->setObjectName("RotationCombo");
  for (int degrees : {0, 90, 180, 270})
    RotationCombo->addItem(QStringLiteral("%1°").arg(degrees), degrees);
  LeftEdit = MmBox("FieldLeftEdit", 1000);
  TopEdit = MmBox("FieldTopEdit", 1000);
  WidthEdit = MmBox("FieldWidthEdit", 1000);
  HeightEdit = MmBox("FieldHeightEdit", 1000);
  ProblemLabel = new QLabel;
  ProblemLabel->setObjectName("DesignProblemLabel");
  ProblemLabel->setWordWrap(true);
  SetTextColour(ProblemLabel, QColor(170, 0, 0));

  auto* panel = new QFormLayout;
  panel->addRow(QStringLiteral("Co&lonna:"), ColumnEdit);
  panel->addRow(QStringLiteral("&Testo:"), TextEdit);
  panel->addRow(QStringLiteral("&Prima:"), BeforeEdit);
  panel->addRow(QStringLiteral("&Dimensione:"), SizeEdit);
  panel->addRow(QString(), BoldCheck);
  panel->addRow(QStringLiteral("All&ineamento:"), AlignCombo);
  panel->addRow(QStringLiteral("R&otazione:"), RotationCombo);
  auto* box = new QGridLayout;
  box->addWidget(new QLabel(QStringLiteral("x, y:")), 0, 0);
  box->addWidget(LeftEdit, 0, 1);
  box->addWidget(TopEdit, 0, 2);
  box->addWidget(new QLabel(QStringLiteral("Larghezza × altezza:")), 1, 0);
  box->addWidget(WidthEdit, 1, 1);
  box->addWidget(HeightEdit, 1, 2);
  panel->addRow(box);

  auto* add = new QHBoxLayout;
  add->addWidget(KindCombo, 1);
  add->addWidget(AddButton);
  auto* side = new QVBoxLayout;
  side->addLayout(add);
  side->addWidget(FieldList, 1);
  side->addWidget(RemoveButton);
  side->addLayout(panel);
  auto* top = new QHBoxLayout;
  top->addWidget(View, 1);
  top->addLayout(side);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(UndoButton);
  buttons->addWidget(RedoButton);
  buttons->addStretch(1);
  buttons->addWidget(SaveButton);
  buttons->addWidget(CloseButton);
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(top, 1);
  whole->addWidget(ProblemLabel);
  whole->addLayout(buttons);

  // Ctrl+Z and Ctrl+Y (and the system's redo keys) anywhere in the window.
  QAction* undo = Undo->createUndoAction(this, QStringLiteral("Annulla"));
  undo->setShortcuts(QKeySequence::Undo);
  QAction* redo = Undo->createRedoAction(this, QStringLiteral("Rifai"));
  QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
  if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
    redoKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Y));
  redo->setShortcuts(redoKeys);
  for (QAction* a : {undo, redo}) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }
  connect(UndoButton, &QPushButton::clicked, Undo, &QUndoStack::undo);
  connect(RedoButton, &QPushButton::clicked, Undo, &QUndoStack::redo);
  connect(Undo, &QUndoStack::canUndoChanged, UndoButton, &QWidget::setEnabled);
  connect(Undo, &QUndoStack::canRedoChanged, RedoButton, &QWidget::setEnabled);
  UndoButton->setEnabled(false);
  RedoButton->setEnabled(false);
  connect(AddButton, &QPushButton::clicked, this, &TLabelDesigner::AddClick);
  connect(RemoveButton, &QPushButton::clicked, this, &TLabelDesigner::RemoveClick);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(FieldList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!showing_) Select(row);
  });
  for (QLineEdit* e : {ColumnEdit, TextEdit, BeforeEdit})
    connect(e, &QLineEdit::editingFinished, this, &TLabelDesigner::PanelEdited);
  for (QDoubleSpinBox* s : {SizeEdit, LeftEdit, TopEdit, WidthEdit, HeightEdit})
    connect(s, &QDoubleSpinBox::valueChanged, this, &TLabelDesigner::PanelEdited);
  connect(BoldCheck, &QCheckBox::toggled, this, &TLabelDesigner::PanelEdited);
  for (QComboBox* c : {AlignCombo, RotationCombo})
    connect(c, &QComboBox::currentIndexChanged, this, &TLabelDesigner::PanelEdited);
  resize(820, 460);
  ShowField();
}

TLabelDesigner::~TLabelDesigner() = default;

void TLabelDesigner::SetDesign(const design::LabelDesign& d) {
  Undo->clear();
  selected_ = d.Fields.empty() ? -1 : 0;
  // Given, not changed: nobody is told until the first edit.
  const auto told = std::move(DesignChanged);
  DesignChanged = nullptr;
  Put(d);
  DesignChanged = told;
}

void TLabelDesigner::Put(const design::LabelDesign& d) {
  design_ = d;
  if (selected_ >= static_cast<int>(design_.Fields.size()))
    selected_ = static_cast<int>(design_.Fields.size()) - 1;
  {
    showing_ = true;
    FieldList->clear();
    for (std::size_t i = 0; i < design_.Fields.size(); ++i)
      FieldList->addItem(Line(design_.Fields[i], static_cast<int>(i)));
    FieldList->setCurrentRow(selected_);
    showing_ = false;
  }
  ShowField();
  Refresh();
  if (DesignChanged) DesignChanged(design_);
}

void TLabelDesigner::Select(int index) {
  if (index < -1 || index >= static_cast<int>(design_.Fields.size())) index = -1;
  selected_ = index;
  showing_ = true;
  FieldList->setCurrentRow(index);
  showing_ = false;
  ShowField();
  View->update();
}

void TLabelDesigner::Apply(const design::LabelDesign& after, const QString& what) {
  if (after == design_) return;
  Undo->push(new DesignCommand(this, design_, after, selected_, selected_, what));
}

void TLabelDesigner::Preview(const design::Field& field) {
  if (selected_ < 0) return;
  design_.Fields[static_cast<std::size_t>(selected_)] = field;
  showing_ = true;
  LeftEdit->setValue(field.LeftMm);
  TopEdit->setValue(field.TopMm);
  WidthEdit->setValue(field.WidthMm);
  HeightEdit->setValue(field.HeightMm);
  showing_ = false;
  View->update();
}

std::optional<std::string> TLabelDesigner::Refusal(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= refusals_.size()) return std::nullopt;
  return refusals_[static_cast<std::size_t>(index)];
}

void TLabelDesigner::Refresh() {
  // Each field drawn alone tells whether it can be: the refused ones outlined with their reason,
  // the others drawn together, as they print.
  refusals_.assign(design_.Fields.size(), std::nullopt);
  for (const design::Problem& p : design::Check(design_))
    if (p.FieldIndex && *p.FieldIndex < refusals_.size() && !refusals_[*p.FieldIndex])
      refusals_[*p.FieldIndex] = p.Message;
  design::LabelDesign drawable = design_;
  drawable.Fields.clear();
  for (std::size_t i = 0; i < design_.Fields.size(); ++i) {
    if (!refusals_[i] && Draw) {
      design::LabelDesign one = design_;
      one.Fields = {design_.Fields[i]};
      Drawing alone;
      if (Error e = Draw(one, &alone)) {
        std::string said = e.message();
        // "campo 1 (testo): …": the field is known here, its reason is what is said in place.
        if (const std::size_t colon = said.find("): ");
            colon != std::string::npos && said.rfind("campo ", 0) == 0)
          said = said.substr(colon + 3);
        refusals_[i] = said;
      }
    }
    if (!refusals_[i]) drawable.Fields.push_back(design_.Fields[i]);
  }
  picture_.reset();
  Drawing drawing;
  if (Draw && !Draw(drawable, &drawing)) picture_ = std::move(drawing);
  QStringList said;
  for (std::size_t i = 0; i < refusals_.size(); ++i)
    if (refusals_[i])
      said << QStringLiteral("campo %1 (%2): %3")
                  .arg(i + 1)
                  .arg(QString::fromLatin1(design::FieldKindName(design_.Fields[i].Kind)),
                       QString::fromStdString(*refusals_[i]));
  for (const design::Problem& p : design::Check(design_))
    if (!p.FieldIndex) said << QString::fromStdString(p.Message);
  ProblemLabel->setText(said.join(QStringLiteral("\n")));
  ProblemLabel->setVisible(!said.isEmpty());
  View->Redraw();
}

void TLabelDesigner::ShowField() {
  const bool any = selected_ >= 0 && selected_ < static_cast<int>(design_.Fields.size());
  for (QWidget* w : std::initializer_list<QWidget*>{ColumnEdit, TextEdit, BeforeEdit, SizeEdit,
                                                    BoldCheck, AlignCombo, RotationCombo, LeftEdit,
                                                    TopEdit, WidthEdit, HeightEdit, RemoveButton})
    w->setEnabled(any);
  if (!any) return;
  const design::Field& f = design_.Fields[static_cast<std::size_t>(selected_)];
  showing_ = true;
  ColumnEdit->setText(QString::fromStdString(f.Column));
  TextEdit->setText(QString::fromStdString(f.Text));
  BeforeEdit->setText(QString::fromStdString(f.Before));
  SizeEdit->setValue(f.SizePt);
  BoldCheck->setChecked(f.Bold);
  AlignCombo->setCurrentIndex(std::max(0, AlignCombo->findData(static_cast<int>(f.Alignment))));
  RotationCombo->setCurrentIndex(std::max(0, RotationCombo->findData(f.Rotation)));
  LeftEdit->setValue(f.LeftMm);
  TopEdit->setValue(f.TopMm);
  WidthEdit->setValue(f.WidthMm);
  HeightEdit->setValue(f.HeightMm);
  showing_ = false;
}

void TLabelDesigner::PanelEdited() {
  if (showing_ || selected_ < 0 || selected_ >= static_cast<int>(design_.Fields.size())) return;
  design::LabelDesign after = design_;
  design::Field& f = after.Fields[static_cast<std::size_t>(selected_)];
  f.Column = ColumnEdit->text().trimmed().toStdString();
  f.Text = TextEdit->text().toStdString();
  f.Before = BeforeEdit->text().toStdString();
  f.SizePt = SizeEdit->value();
  f.Bold = BoldCheck->isChecked();
  f.Alignment = static_cast<design::Align>(AlignCombo->currentData().toInt());
  f.Rotation = RotationCombo->currentData().toInt();
  f.LeftMm = LeftEdit->value();
  f.TopMm = TopEdit->value();
  f.WidthMm = WidthEdit->value();
  f.HeightMm = HeightEdit->value();
  Apply(after, QStringLiteral("Modifica campo"));
}

void TLabelDesigner::AddClick() {
  design::LabelDesign after = design_;
  design::Field f;
  f.Kind = static_cast<design::FieldKind>(KindCombo->currentData().toInt());
  // A box of a sensible size in the label's top-left corner, the text a placeholder to edit.
  f.LeftMm = 1;
  f.TopMm = 1;
  f.WidthMm = std::min(30.0, std::max(1.0, design_.WidthMm - 2));
  f.HeightMm = std::min(
      f.Kind == design::FieldKind::Symbol || f.Kind == design::FieldKind::DigitalLink ? 20.0 : 6.0,
      std::max(1.0, design_.HeightMm - 2));
  if (f.Kind == design::FieldKind::Text) f.Text = "Testo";
  if (f.Kind == design::FieldKind::Price) f.Column = "prezzo";
  if (f.Kind == design::FieldKind::Line) f.HeightMm = 0.5;
  KeepInside(f, after);
  after.Fields.push_back(f);
  const int before = selected_;
  Undo->push(new DesignCommand(this, design_, after, before,
                               static_cast<int>(after.Fields.size()) - 1,
                               QStringLiteral("Aggiungi campo")));
}

void TLabelDesigner::RemoveClick() {
  if (selected_ < 0 || selected_ >= static_cast<int>(design_.Fields.size())) return;
  design::LabelDesign after = design_;
  after.Fields.erase(after.Fields.begin() + selected_);
  Undo->push(new DesignCommand(this, design_, after, selected_,
                               std::min(selected_, static_cast<int>(after.Fields.size()) - 1),
                               QStringLiteral("Rimuovi campo")));
}

}  // namespace codicebarre
