#include "windows/controls/gradient.h"

#include <QEvent>
#include <QFrame>
#include <QLinearGradient>
#include <QPainter>

namespace codicebarre {

GradientFill::GradientFill(QColor start, QColor end, QWidget* parent)
    : QWidget(parent), start_(start), end_(end) {
  // Purely decorative: clicks go to the panel, and it never takes the focus.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  parent->installEventFilter(this);
  FitParent();
  lower();
}

void GradientFill::FitParent() {
  // Inside a framed panel the fill stays within the frame, as the panel's client area does.
  auto* parent = parentWidget();
  QRect area = parent->rect();
  if (auto* frame = qobject_cast<QFrame*>(parent)) area = frame->contentsRect();
  setGeometry(area);
}

bool GradientFill::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) FitParent();
  return QWidget::eventFilter(watched, event);
}

void GradientFill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, start_);
  gradient.setColorAt(1, end_);
  painter.fillRect(rect(), gradient);
}

}  // namespace codicebarre
