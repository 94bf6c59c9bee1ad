// The floor under the batch benchmark: writes COUNT blank 24-bit BMP files of WIDTH x HEIGHT
// into a folder, with nothing drawn, one thread, plain fopen/fwrite/fclose (no temporary, no
// rename, no flush to the disk). The header and the white rows are made once; each file is the
// same bytes. Whatever a renderer does on top of this is its own cost.
//   blank_bmp_floor DIR [COUNT=1000] [WIDTH=644] [HEIGHT=252]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "uso: blank_bmp_floor CARTELLA [NUMERO] [LARGHEZZA] [ALTEZZA]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
  const std::uint32_t w = argc > 3 ? static_cast<std::uint32_t>(std::atoi(argv[3])) : 644;
  const std::uint32_t h = argc > 4 ? static_cast<std::uint32_t>(std::atoi(argv[4])) : 252;
  const std::uint32_t stride = (w * 3 + 3) & ~3u;
  std::vector<std::uint8_t> file(54 + static_cast<std::size_t>(stride) * h, 0xFF);
  std::fill(file.begin(), file.begin() + 54, std::uint8_t{0});
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<std::uint32_t>(file.size()));
  Put32(file, 10, 54);
  Put32(file, 14, 40);
  Put32(file, 18, w);
  Put32(file, 22, h);
  file[26] = 1;
  file[28] = 24;
  Put32(file, 34, stride * h);
  for (int i = 0; i < count; ++i) {
    const std::string path = dir + "/" + std::to_string(i) + ".bmp";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
