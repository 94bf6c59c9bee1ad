// The only file that speaks to zxing-cpp.
#include <ZXing/ReadBarcode.h>

#include "readback/reader.h"

namespace codicebarre::readback {
namespace {
// zxing-cpp 2.2 renamed its DecodeHints (Debian 12 has 1.4; the Windows build's source is 2.3).
#if __has_include(<ZXing/ReaderOptions.h>)
using ReaderOptions = ZXing::ReaderOptions;
#else
using ReaderOptions = ZXing::DecodeHints;
#endif
}  // namespace

bool ReaderAvailable() {
  return true;
}

std::string WhyNoReader() {
  return {};
}

namespace {

// EAN/UPC: across the bars, as a hand scanner reads them.
std::optional<FormatRead> ReadAcross(const ZXing::ImageView& view, const ReaderAsk& ask) {
  ReaderOptions hints;
  hints.setFormats(ZXing::BarcodeFormatsFromString(ask.Formats));
  // The caller hands over rows across the bars, so the middle rows are enough (not trying harder
  // looks at 15 of them); turned and scaled-down copies cost milliseconds, and our bars are always
  // upright at full size. Not "pure": that would take a single row as a read.
  hints.setTryHarder(false);
  hints.setTryRotate(false);
  hints.setTryDownscale(false);
  hints.setIsPure(false);
  hints.setMinLineCount(2);
  hints.setEanAddOnSymbol(ask.AddOn ? ZXing::EanAddOnSymbol::Require
                                    : ZXing::EanAddOnSymbol::Ignore);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid()) return std::nullopt;
  FormatRead read;
  // The raw bytes: EAN/UPC holds digits only, and text() would first guess a character set, a
  // sixth of the time of a read.
  const ZXing::ByteArray& bytes = result.bytes();
  read.Content.assign(bytes.begin(), bytes.end());
  read.Format = ZXing::ToString(result.format());
  if (ask.AddOn) {
    // The add-on follows the number, after a blank.
    const std::size_t blank = read.Content.find(' ');
    if (blank != std::string::npos) {
      read.AddOn = read.Content.substr(blank + 1);
      read.Content.resize(blank);
    }
  }
  const ZXing::Position& at = result.position();
  read.Row = (at.topLeft().y + at.bottomLeft().y) / 2;
  return read;
}

// A GS1 symbol anywhere in the picture, with the GS1 symbology identifier asked.
std::optional<FormatRead> ReadGs1(const ZXing::ImageView& view, const ReaderAsk& ask) {
  ReaderOptions hints;
  hints.setFormats(ZXing::BarcodeFormatsFromString(ask.Formats));
  hints.setTryRotate(false);
  hints.setTryDownscale(false);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid() || result.symbologyIdentifier() != ask.Identifier) return std::nullopt;
  const ZXing::ByteArray& bytes = result.bytes();
  FormatRead read;
  read.Content.assign(bytes.begin(), bytes.end());
  read.Format = ZXing::ToString(result.format());
  // zxing-cpp 2 gives a DataBar's data as GS1 transmits it, "01" and the GTIN; 1.4 (Debian 12's)
  // gives the GTIN alone. The Windows build has 2.3: both give the GTIN.
  if (result.format() == ZXing::BarcodeFormat::DataBar && read.Content.size() == 16 &&
      read.Content.starts_with("01"))
    read.Content.erase(0, 2);
  return read;
}

}  // namespace

std::optional<FormatRead> ReadFormats(const GreyView& picture, const ReaderAsk& ask) {
  if (!picture.Data || picture.Width <= 0 || picture.Height <= 0 || !ask.Formats || !ask.Identifier)
    return std::nullopt;
  const ZXing::ImageView view(picture.Data, picture.Width, picture.Height, ZXing::ImageFormat::Lum,
                              picture.RowStride, 1);
  return *ask.Identifier ? ReadGs1(view, ask) : ReadAcross(view, ask);
}

}  // namespace codicebarre::readback
