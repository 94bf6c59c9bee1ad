// Prints the EAN/UPC number zxing-cpp reads in an image file; exit code 1 when it reads none.
#include <cstdio>

#include "tests/support/decode.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: decode_screenshot <immagine>\n");
    return 2;
  }
  const auto picture = codicebarre::testing::ReadImageWithStb(argv[1]);
  if (!picture) {
    std::fprintf(stderr, "immagine illeggibile: %s\n", argv[1]);
    return 2;
  }
  const auto number = codicebarre::testing::DecodeWithZxing(*picture);
  if (!number) return 1;
  std::printf("%s\n", number->c_str());
  return 0;
}
