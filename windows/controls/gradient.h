#pragma once
// A vertical two-colour gradient that always fills its parent, drawn below its siblings.
#include <QColor>
#include <QWidget>

namespace codicebarre {

class GradientFill : public QWidget {
  Q_OBJECT
 public:
  GradientFill(QColor start, QColor end, QWidget* parent);

  QColor startColor() const { return start_; }
  QColor endColor() const { return end_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitParent();

  QColor start_;
  QColor end_;
};

}  // namespace codicebarre
