// Writes a C++ source that holds the bytes of a file as a constant array.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: embedfile INPUT SYMBOL OUTPUT.cpp\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "embedfile: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  std::ofstream out(argv[3], std::ios::binary);
  const std::string symbol = argv[2];
  out << "#include <cstddef>\n";
  out << "extern const unsigned char " << symbol << "[];\n";
  out << "extern const std::size_t " << symbol << "_size;\n";
  out << "alignas(16) const unsigned char " << symbol << "[] = {\n";
  char buf[8];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%u,", static_cast<unsigned>(bytes[i]));
    out << buf;
    if (i % 24 == 23) out << '\n';
  }
  out << "0};\n";
  out << "const std::size_t " << symbol << "_size = " << bytes.size() << ";\n";
  return out ? 0 : 1;
}
