#pragma once
// A vertical two-colour gradient that always fills its parent, drawn below its siblings.
#include <QColor>
#include <QWidget>
#include <cstdint>

namespace codicebarre {

// Colours in the designer's notation are 0x00BBGGRR: red in the lowest byte.
QColor ColorFromBgr(std::uint32_t bgr);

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
