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
      {publisher::kGlyphStampa, {16, 16}},      {publisher::kTiles[0].picture, {77, 96}},
      {publisher::kTiles[1].picture, {77, 96}}, {publisher::kTiles[2].picture, {76, 96}},
      {publisher::kTiles[3].picture, {76, 96}}, {publisher::kTiles[4].picture, {76, 96}},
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
    const QString hint = QString::fromStdU16String(publisher::TileHint(tile));
    EXPECT_FALSE(tile.name.empty());
    EXPECT_FALSE(tile.description.empty());
    EXPECT_EQ(hint, Text(tile.name) + QStringLiteral(" - ") + Text(tile.description));
    if (!tile.url.empty()) {  // none by default: the tile opens the information window
      const QUrl url(Text(tile.url));
      EXPECT_TRUE(url.isValid() && !url.isRelative()) << hint.toStdString();
    }
    for (size_t j = i + 1; j < publisher::kTiles.size(); ++j) {
      EXPECT_NE(QImage(Text(tile.picture)), QImage(Text(publisher::kTiles[j].picture)));
      EXPECT_NE(tile.name, publisher::kTiles[j].name);
    }
  }
  if (!publisher::kWebAddress.empty()) {
    EXPECT_FALSE(QUrl(Text(publisher::kWebAddress)).isRelative());
  }
}

// The publisher's texts as the windows show them: the configured parts only, and nothing that
// reads as unfinished.
TEST(Publisher, CaptionAndHintsShowWhatIsConfigured) {
  const QString caption = QString::fromStdU16String(publisher::WindowCaption());
  EXPECT_TRUE(caption.startsWith(Text(publisher::kName)));
  EXPECT_FALSE(publisher::kName.empty());
  EXPECT_EQ(caption.contains(QStringLiteral("Tel.")), !publisher::kTelephone.empty());
  if (!publisher::kTagLine.empty()) {
    EXPECT_TRUE(caption.contains(Text(publisher::kTagLine)));
  }
  if (!publisher::kWebAddress.empty()) {
    EXPECT_TRUE(caption.endsWith(Text(publisher::kWebAddress)));
  }
  EXPECT_FALSE(caption.endsWith(QStringLiteral(" - ")));
  EXPECT_FALSE(caption.contains(QStringLiteral(" -  - ")));
  const QString logo = QString::fromStdU16String(publisher::LogoHint());
  EXPECT_TRUE(logo.endsWith(Text(publisher::kName)));
  EXPECT_EQ(logo.startsWith(QStringLiteral("Visita il sito")), !publisher::kWebAddress.empty());

  QStringList shown = {caption, logo};
  for (const auto& tile : publisher::kTiles) {
    shown << QString::fromStdU16String(publisher::TileHint(tile)) << Text(tile.url);
  }
  for (const QString& text : shown) {
    EXPECT_FALSE(text.contains(QStringLiteral("segnaposto"), Qt::CaseInsensitive))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("example.com"))) << text.toStdString();
  }
}

}  // namespace
