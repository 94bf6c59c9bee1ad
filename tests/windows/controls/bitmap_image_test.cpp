// The picture control owns what it shows: the images it hands out stay valid after it moves on.
#include "windows/controls/bitmap_image.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

using codicebarre::TImage;
using codicebarre::ToQImage;
using codicebarre::gfx::Bitmap;

Bitmap Striped(int width, int height, int stripe) {
  Bitmap bitmap(width, height);
  for (int x = 0; x < width; x += 2 * stripe)
    bitmap.FillRect(x, 0, x + stripe - 1, height - 1, codicebarre::gfx::kBlack);
  return bitmap;
}

TEST(BitmapImage, ShowsItsOwnPixelsAndOutlivesNoImageItHandedOut) {
  TImage image;
  const Bitmap first = Striped(37, 11, 3);  // 111-byte rows: Qt pads its own to 112
  image.SetPicture(first);
  EXPECT_EQ(image.size(), QSize(37, 11));
  EXPECT_TRUE(image.Bitmap() == first);
  EXPECT_TRUE(image.Picture() == ToQImage(first));
  image.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&image));
  EXPECT_TRUE(image.grab().toImage().convertToFormat(QImage::Format_RGB888) == ToQImage(first));

  // A copy taken before the picture changes still reads the first bitmap's pixels.
  const QImage kept = image.Picture();
  image.SetPicture(Striped(64, 5, 1));
  EXPECT_EQ(image.size(), QSize(64, 5));
  EXPECT_TRUE(kept == ToQImage(first));

  // Writing to a handed-out image leaves the control's picture alone.
  QImage written = image.Picture();
  written.setPixel(0, 0, qRgb(0, 0, 0xFF));
  EXPECT_TRUE(image.Picture() == ToQImage(Striped(64, 5, 1)));

  image.SetPicture({});
  EXPECT_TRUE(image.Picture().isNull());
  EXPECT_TRUE(image.Bitmap().Empty());
  EXPECT_TRUE(kept == ToQImage(first));
}

}  // namespace
