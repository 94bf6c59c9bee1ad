#include "windows/controls/bitmap_image.h"

#include <QPainter>
#include <cstring>

namespace codicebarre {

QImage ToQImage(const gfx::Bitmap& bitmap) {
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB888);
  // Qt pads each row to four bytes; the bitmap's rows are packed.
  const std::size_t rowBytes = static_cast<std::size_t>(bitmap.Width()) * 3;
  for (int y = 0; y < bitmap.Height(); ++y) std::memcpy(image.scanLine(y), bitmap.Row(y), rowBytes);
  return image;
}

QImage ShareAsQImage(std::shared_ptr<const gfx::Bitmap> bitmap) {
  if (!bitmap || bitmap->Empty()) return {};
  // The image's last copy releases its hold on the bitmap.
  auto* hold = new std::shared_ptr<const gfx::Bitmap>(std::move(bitmap));
  const gfx::Bitmap& b = **hold;
  return QImage(
      b.Pixels().data(), b.Width(), b.Height(), static_cast<qsizetype>(b.Width()) * 3,
      QImage::Format_RGB888,
      [](void* info) { delete static_cast<std::shared_ptr<const gfx::Bitmap>*>(info); }, hold);
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

const gfx::Bitmap& TImage::Bitmap() const {
  static const gfx::Bitmap kNone;
  return bitmap_ ? *bitmap_ : kNone;
}

void TImage::SetPicture(gfx::Bitmap picture) {
  if (picture.Empty()) {
    bitmap_.reset();
    picture_ = QImage();
  } else {
    bitmap_ = std::make_shared<const gfx::Bitmap>(std::move(picture));
    picture_ = ShareAsQImage(bitmap_);
  }
  resize(picture_.size());
  update();
}

void TImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPoint origin((width() - picture_.width()) / 2, (height() - picture_.height()) / 2);
  painter.drawImage(origin, picture_);
}

}  // namespace codicebarre
