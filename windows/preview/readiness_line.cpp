#include "windows/preview/readiness_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>

#include "util/unicode.h"
#include "windows/controls/look.h"

namespace codicebarre {

ReadinessLine::ReadinessLine(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  setFixedHeight(kHeight);
  layout->setContentsMargins(8, 2, 8, 2);
  layout->setSpacing(6);
  icon_ = new QLabel(this);
  icon_->setObjectName("ReadinessIcon");
  icon_->setFixedSize(16, 16);
  text_ = new QLabel(this);
  text_->setObjectName("ReadinessText");
  text_->setFont(SansSerifFont(11));
  layout->addWidget(icon_);
  layout->addWidget(text_, 1);
  idle_ = new QTimer(this);
  idle_->setSingleShot(true);
  // A zero timer fires once the events already waiting (the next arrow step) are handled.
  idle_->setInterval(0);
  connect(idle_, &QTimer::timeout, this, &ReadinessLine::RunStressPasses);
  Clear();
}

void ReadinessLine::Check(const Drawing& drawing, const gfx::Bitmap& picture,
                          const Symbol& symbol) {
  picture_ = &picture;
  readiness_ = readback::CheckPicture(drawing, picture, symbol, 0);
  Show();
  if (readiness_->Readable) idle_->start();
}

void ReadinessLine::Clear() {
  idle_->stop();
  picture_ = nullptr;
  readiness_.reset();
  Show();
}

void ReadinessLine::SetMessage(StatusSeverity severity, const QString& text, const QString& tip) {
  message_ = Message{severity, text, tip};
  Show();
}

void ReadinessLine::SetPrintSize(bool print) {
  print_ = print;
  Show();
}

void ReadinessLine::ClearMessage() {
  message_.reset();
  Show();
}

QString ReadinessLine::Text() const {
  return text_->text();
}

bool ReadinessLine::StressPending() const {
  return idle_->isActive();
}

void ReadinessLine::RunStressPasses() {
  if (!readiness_ || !picture_) return;
  readback::RunStressPasses(*readiness_, *picture_);
  Show();
}

void ReadinessLine::Show() {
  if (message_) {
    static const struct {
      QColor colour;
      QStyle::StandardPixmap icon;
    } kLooks[] = {{QColor(96, 96, 96), QStyle::SP_MessageBoxInformation},
                  {QColor(170, 85, 0), QStyle::SP_MessageBoxWarning},
                  {QColor(180, 0, 0), QStyle::SP_MessageBoxCritical}};
    const auto& look = kLooks[static_cast<int>(message_->severity)];
    text_->setText(message_->text);
    SetTextColour(text_, look.colour);
    icon_->setPixmap(style()->standardIcon(look.icon).pixmap(16, 16));
    setToolTip(message_->tip.isEmpty() ? message_->text : message_->tip);
    show();
    return;
  }
  if (!readiness_) {
    icon_->clear();
    text_->clear();
    setToolTip(QString());
    // Nothing to say without a picture: the picture's area takes the room.
    hide();
    return;
  }
  show();
  const readback::Readiness& r = *readiness_;
  QString text;
  QColor colour;
  QStyle::StandardPixmap icon;
  if (!r.ReaderAvailable) {
    text = QStringLiteral("Controllo di leggibilit\u00e0 non disponibile in questa versione");
    colour = QColor(96, 96, 96);
    icon = QStyle::SP_MessageBoxInformation;
  } else {
    text = QString::fromStdString(readback::StatusLine(r));
    if (r.Readable && !r.Geometry.MarginsOk)
      // The screen layout's margins are the preview's own: print sizes come from "Misura".
      text += print_ ? QStringLiteral(" \u00b7 margini chiari sotto il minimo GS1")
                     : QStringLiteral(
                           " \u00b7 margini chiari sotto il minimo GS1: per stampare usare "
                           "Misura \u00abStampa GS1\u00bb o \u00abStampa\u2026\u00bb");
    if (r.Readable && r.Stress.Run() && !r.Stress.AllRead())
      text += QStringLiteral(" \u00b7 fragile: vedere le prove");
    colour = r.Readable ? QColor(0, 110, 0) : QColor(180, 0, 0);
    icon = r.Readable ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxCritical;
  }
  text_->setText(text);
  SetTextColour(text_, colour);
  icon_->setPixmap(style()->standardIcon(icon).pixmap(16, 16));
  setToolTip(QString::fromStdString(readback::ReportText(r)));
}

}  // namespace codicebarre
