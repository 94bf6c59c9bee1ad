#include "engine/picture_size.h"

#include <cmath>

#include "util/decimal.h"

namespace codicebarre {
namespace {

std::u16string Ascii(const std::string& s) {
  return {s.begin(), s.end()};
}

}  // namespace

std::string SizeInWords(long double w, long double h, double dpi) {
  std::string text = WholeNumber(w) + " x " + WholeNumber(h) + " pixel";
  if (dpi > 0 && std::isfinite(dpi))
    text += ", " + DecimalComma(static_cast<double>(w * 25.4L / dpi), 2) + " x " +
            DecimalComma(static_cast<double>(h * 25.4L / dpi), 2) + " mm a " +
            ShortDecimal(dpi, 2) + " dpi";
  return text;
}

Result<ImageSize> CheckImageSize(long double w, long double h, double dpi) {
  const auto refused = [](std::string why) { return Error(ErrorKind::Size, std::move(why)); };
  if (!std::isfinite(w) || !std::isfinite(h)) return refused("Dimensioni non valide");
  // Worded only for a refusal: every picture of a batch passes through here.
  const bool physical = dpi > 0 && std::isfinite(dpi);
  const auto mm = [&](long double dots) {
    return DecimalComma(static_cast<double>(dots * 25.4L / dpi), 2);
  };
  const auto dims = [&] { return SizeInWords(w, h, dpi); };
  if (w > kMaxImageSide || h > kMaxImageSide)
    return refused("Immagine troppo grande: " + dims() + " (massimo " +
                   std::to_string(kMaxImageSide) + " pixel per lato" +
                   (physical ? ", " + mm(kMaxImageSide) + " mm" : "") + ")");
  if (w * h > static_cast<long double>(kMaxImagePixels))
    return refused("Immagine troppo grande: " + dims() + " (massimo " +
                   std::to_string(kMaxImagePixels) + " pixel in tutto)");
  if (w < 1 || h < 1) return refused("Immagine vuota: " + dims());
  return ImageSize{static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
}

std::u16string SizeCaption(ImageSize size) {
  return u"Dimensioni: " + Ascii(std::to_string(size.Width)) + u"x" +
         Ascii(std::to_string(size.Height));
}

}  // namespace codicebarre
