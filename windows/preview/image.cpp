#include "windows/preview/image.h"

#include <QPainter>
#include <cstring>

QImage ToQImage(const codicebarre::gfx::Bitmap& bitmap) {
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB888);
  // Qt pads each row to four bytes; the bitmap's rows are packed.
  const std::size_t rowBytes = static_cast<std::size_t>(bitmap.Width()) * 3;
  for (int y = 0; y < bitmap.Height(); ++y) std::memcpy(image.scanLine(y), bitmap.Row(y), rowBytes);
  return image;
}

QImage ViewAsQImage(const codicebarre::gfx::Bitmap& bitmap) {
  if (bitmap.Empty()) return {};
  return QImage(bitmap.Pixels().data(), bitmap.Width(), bitmap.Height(),
                static_cast<qsizetype>(bitmap.Width()) * 3, QImage::Format_RGB888);
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  resize(picture_.size());
  update();
}

void TImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPoint origin((width() - picture_.width()) / 2, (height() - picture_.height()) / 2);
  painter.drawImage(origin, picture_);
}
