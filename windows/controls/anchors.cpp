#include "windows/controls/anchors.h"

#include <QEvent>

namespace codicebarre {

Anchors::Anchors(QWidget* parent) : QObject(parent), parent_(parent), design_size_(parent->size()) {
  parent->installEventFilter(this);
}

void Anchors::Place(QWidget* child, QRect design, unsigned anchors) {
  entries_.push_back({child, design, anchors});
  Apply(entries_.back());
}

// Per axis: anchored at both ends the control grows with the parent; at the far end only it
// moves with it; otherwise it stays put.
void Anchors::Apply(const Entry& entry) const {
  const int dw = parent_->width() - design_size_.width();
  const int dh = parent_->height() - design_size_.height();
  QRect r = entry.design;
  const bool left = entry.anchors & kLeft, right = entry.anchors & kRight;
  const bool top = entry.anchors & kTop, bottom = entry.anchors & kBottom;
  if (right && left)
    r.setWidth(r.width() + dw);
  else if (right)
    r.translate(dw, 0);
  if (bottom && top)
    r.setHeight(r.height() + dh);
  else if (bottom)
    r.translate(0, dh);
  entry.child->setGeometry(r);
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent_ && event->type() == QEvent::Resize)
    for (const auto& entry : entries_) Apply(entry);
  return QObject::eventFilter(watched, event);
}

}  // namespace codicebarre
