#pragma once
// Shows a picture at its own size: the control takes the size of each new picture.
#include <QImage>
#include <QWidget>

#include "graphics/bitmap.h"

// The same pixels as a Qt image of its own (RGB, 8 bits per channel).
QImage ToQImage(const codicebarre::gfx::Bitmap& bitmap);
// A Qt image that reads the bitmap's pixels where they lie, without a copy: valid only while the
// bitmap's pixel buffer lives (moving the bitmap keeps it).
QImage ViewAsQImage(const codicebarre::gfx::Bitmap& bitmap);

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
