// The built-in pictures: every path the configuration names is in the program, at its size.
#include <gtest/gtest.h>

#include <QImage>
#include <QUrl>
#include <string_view>
#include <vector>

#include "windows/resources/publisher.h"

namespace {

namespace publisher = codicebarre::publisher;

QString Text(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

TEST(BuiltInPictures, EveryNamedPictureLoadsAtItsSizeWithTransparency) {
  struct Case {
    std::u16string_view path;
    QSize size;
  };
  std::vector<Case> cases = {
      {publisher::kLogoPicture, {256, 256}},    {publisher::kDownloadBadge, {88, 26}},
      {publisher::kProgramIcon, {32, 32}},      {publisher::kGlyphCrea, {16, 16}},
      {publisher::kGlyphChiudi, {16, 16}},      {publisher::kGlyphInfo, {16, 16}},
      {publisher::kGlyphCopia, {16, 16}},       {publisher::kGlyphSalva, {16, 16}},
      {publisher::kTiles[0].picture, {77, 96}}, {publisher::kTiles[1].picture, {77, 96}},
      {publisher::kTiles[2].picture, {76, 96}}, {publisher::kTiles[3].picture, {76, 96}},
      {publisher::kTiles[4].picture, {76, 96}},
  };
  for (const auto& c : cases) {
    const QString path = Text(c.path);
    SCOPED_TRACE(path.toStdString());
    QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), c.size);
    EXPECT_TRUE(image.hasAlphaChannel());
    // Drawn, not blank: some pixels opaque, some transparent.
    image = image.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0, clear = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const int alpha = qAlpha(image.pixel(x, y));
        opaque += alpha == 255;
        clear += alpha == 0;
      }
    EXPECT_GT(opaque, image.width() * image.height() / 20);
    EXPECT_GT(clear, 0);
  }
}

TEST(BuiltInPictures, TilesArePairwiseDistinctAndHintsFollowTheNameDashDescriptionForm) {
  for (size_t i = 0; i < publisher::kTiles.size(); ++i) {
    const auto& tile = publisher::kTiles[i];
    const QString hint = Text(tile.hint);
    const qsizetype dash = hint.indexOf(QStringLiteral(" - "));
    EXPECT_GT(dash, 0) << hint.toStdString();
    EXPECT_GT(hint.size(), dash + 3) << hint.toStdString();
    const QUrl url(Text(tile.url));
    EXPECT_TRUE(url.isValid() && !url.isRelative() && url.scheme() == QStringLiteral("https"));
    for (size_t j = i + 1; j < publisher::kTiles.size(); ++j) {
      EXPECT_NE(QImage(Text(tile.picture)), QImage(Text(publisher::kTiles[j].picture)));
      EXPECT_NE(tile.url, publisher::kTiles[j].url);
    }
  }
  EXPECT_TRUE(QUrl(Text(publisher::kWebAddress)).isValid());
}

}  // namespace
