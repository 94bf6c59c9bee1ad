// The only file that speaks to zxing-cpp.
#include <ZXing/ReadBarcode.h>

#include "readback/reader.h"

namespace codicebarre::readback {

bool ReaderAvailable() {
  return true;
}

std::optional<SymbolRead> ReadEanUpc(const GreyView& picture) {
  if (!picture.Data || picture.Width <= 0 || picture.Height <= 0) return std::nullopt;
  const ZXing::ImageView view(picture.Data, picture.Width, picture.Height, ZXing::ImageFormat::Lum,
                              picture.RowStride, picture.DotStride);
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 |
                   ZXing::BarcodeFormat::UPCA);
  // Every row is tried (the bars may be short, above a band of digits); turned and scaled-down
  // copies are not: they cost milliseconds and our bars are always upright at full size.
  hints.setTryHarder(true);
  hints.setTryRotate(false);
  hints.setTryDownscale(false);
  hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Ignore);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid()) return std::nullopt;
  SymbolRead read;
  read.Number = result.text();
  switch (result.format()) {
    case ZXing::BarcodeFormat::EAN8:
      read.Kind = Symbology::Ean8;
      break;
    case ZXing::BarcodeFormat::UPCA:
      read.Kind = Symbology::UpcA;
      break;
    default:
      read.Kind = Symbology::Ean13;
      break;
  }
  const ZXing::Position& at = result.position();
  read.Row = (at.topLeft().y + at.bottomLeft().y) / 2;
  return read;
}

}  // namespace codicebarre::readback
