#pragma once
// Keeps child widgets at fixed distances from the chosen edges of their parent when the
// parent is resized, measured from the design geometry at the time they are anchored.
#include <QObject>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace codicebarre {

enum Anchor : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

class Anchors : public QObject {
 public:
  // parent's current size is taken as its design size.
  explicit Anchors(QWidget* parent);

  // Places child at design (relative to the parent) and keeps it anchored from now on.
  void Place(QWidget* child, QRect design, unsigned anchors = kLeft | kTop);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QWidget* child;
    QRect design;
    unsigned anchors;
  };
  void Apply(const Entry& entry) const;

  QWidget* parent_;
  QSize design_size_;
  std::vector<Entry> entries_;
};

}  // namespace codicebarre
