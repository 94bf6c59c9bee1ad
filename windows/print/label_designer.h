#pragma once
// The label designer of the print window: the label as it prints, its fields outlined; a field
// is added, removed and selected, dragged to move (or by its corner to resize, snapping to
// 0,5 mm), moved with the arrow keys by 0,1 mm; a panel with its source (a list column or a fixed
// text) and look (size, bold, alignment, rotation) and its box in mm. Every change can be undone
// (Ctrl+Z) and done again (Ctrl+Y). A field that cannot be drawn is outlined in red with its
// reason in place; the others are drawn.
#include <QDialog>
#include <QImage>
#include <functional>
#include <optional>
#include <vector>

#include "engine/drawing.h"
#include "engine/label_design/label_design.h"
#include "util/error.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QUndoStack;

namespace codicebarre {

class TLabelDesigner;

// The label at the widget's scale, its fields outlined, the selected one with its corner handle.
class LabelView : public QWidget {
 public:
  explicit LabelView(TLabelDesigner* designer);
  // Where a field's box is, in the widget; a point of the label in millimetres.
  QRectF FieldRect(int index) const;
  QPointF ToWidget(double xMm, double yMm) const;
  double Scale() const;  // pixels per millimetre
  void Redraw();         // the design changed: the picture again
  QSize sizeHint() const override { return {420, 260}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRectF LabelRect() const;
  TLabelDesigner* designer_;
  QImage picture_;
  enum class Drag { None, Move, Resize } drag_ = Drag::None;
  QPointF pressed_;
  design::Field before_;  // the field as it was at the press
};

class TLabelDesigner : public QDialog {
 public:
  explicit TLabelDesigner(QWidget* parent = nullptr);
  ~TLabelDesigner() override;

  // A design to edit, from nothing to undo (DesignChanged is not told: nothing changed yet).
  void SetDesign(const design::LabelDesign& design);
  const design::LabelDesign& Design() const { return design_; }
  // Told of every change (an edit, an undo, a redo), once it is done.
  std::function<void(const design::LabelDesign&)> DesignChanged;
  // Draws a design's first label (the print window's row): the fields' pictures.
  std::function<Error(const design::LabelDesign&, Drawing*)> Draw;

  int Selected() const { return selected_; }
  void Select(int index);
  // A change, undoable: the design after it, said in the undo list as what.
  void Apply(const design::LabelDesign& after, const QString& what);
  // The field moved or resized by the view, not yet a change (the drag goes on).
  void Preview(const design::Field& field);
  // The reason a field cannot be drawn, or nothing.
  std::optional<std::string> Refusal(int index) const;
  // The drawing of the fields that can be drawn.
  const std::optional<Drawing>& Picture() const { return picture_; }

  static constexpr double kSnapMm = 0.5;
  static constexpr double kKeyStepMm = 0.1;

  LabelView* View;
  QComboBox* KindCombo;  // the kind of field "Aggiungi" adds
  QPushButton* AddButton;
  QPushButton* RemoveButton;
  QPushButton* UndoButton;
  QPushButton* RedoButton;
  QPushButton* SaveButton;  // "Salva modello…" of the print window
  QPushButton* CloseButton;
  QListWidget* FieldList;
  QLineEdit* ColumnEdit;  // a list column: its title ("nome") or number from 1
  QLineEdit* TextEdit;    // a fixed text (or a title before the value)
  QLineEdit* BeforeEdit;  // written before the value: "Lotto ", "da consumarsi … entro il "
  QDoubleSpinBox* SizeEdit;
  QCheckBox* BoldCheck;
  QComboBox* AlignCombo;
  QComboBox* RotationCombo;
  QDoubleSpinBox* LeftEdit;
  QDoubleSpinBox* TopEdit;
  QDoubleSpinBox* WidthEdit;
  QDoubleSpinBox* HeightEdit;
  QLabel* ProblemLabel;
  QUndoStack* Undo;

  void AddClick();
  void RemoveClick();

 private:
  friend class DesignCommand;
  void Put(const design::LabelDesign& design);  // the design as it is now: everything shown
  void ShowField();                             // the panel from the selected field
  void PanelEdited();                           // a panel widget changed: a change
  void Refresh();                               // the pictures and the refusals

  design::LabelDesign design_;
  int selected_ = -1;
  bool showing_ = false;  // the panel is being filled: its signals are no edits
  std::vector<std::optional<std::string>> refusals_;
  std::optional<Drawing> picture_;
};

}  // namespace codicebarre
