#include "windows/controls/look.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>

#include "windows/controls/embedded_fonts.h"

namespace codicebarre {

QString Text(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QFont SansSerifFont() {
  QFont font(EmbeddedSansFamily());
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF());
  return font;
}

QFont SansSerifFont(int pixelHeight, bool bold) {
  return ArialFont(pixelHeight, bold, false);
}

QFont ArialFont(int pixelHeight, bool bold, bool italic) {
  QFont font(EmbeddedSansFamily());
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

void SetTextColour(QWidget* widget, QColor colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  widget->setPalette(palette);
}

QColor ColorFromBgr(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

QFrame* MakePanel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  return panel;
}

namespace {

class Button : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      if (!event->isAutoRepeat()) click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }

  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    if (!hasFocus()) return;
    // The style's own focus line is a light blue that the blue panels swallow.
    QPainter painter(this);
    QPen pen(palette().color(QPalette::ButtonText));
    pen.setDashPattern({1, 1});  // every other pixel, as the platform's focus frame
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(3, 3, -4, -4));
  }
};

}  // namespace

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QIcon& glyph) {
  auto* button = new Button(glyph, caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setIconSize({16, 16});
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

}  // namespace codicebarre
