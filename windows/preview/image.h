#pragma once
// Shows a picture at its own size: the control takes the size of each new picture.
#include <QImage>
#include <QWidget>

#include "graphics/bitmap.h"

// The same pixels as a Qt image (RGB, 8 bits per channel).
QImage ToQImage(const codicebarre::gfx::Bitmap& bitmap);

class TImage : public QWidget {
 public:
  explicit TImage(QWidget* parent = nullptr);

  const QImage& Picture() const { return picture_; }
  void SetPicture(QImage picture);

  QSize sizeHint() const override { return picture_.size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};
