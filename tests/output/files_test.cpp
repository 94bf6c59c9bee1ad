// The output door: the list of file kinds, and pictures written as BMP and PNG read back by
// readers we did not write with their pixels, depth and resolution.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/file.h"
#include "output/formats.h"
#include "tests/support/decode.h"
#include "tests/support/scratch.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using gfx::Bitmap;
using gfx::Color;

// A failed Encode is reported but does not stop the caller, because ASSERT cannot be used in a
// function that returns a value. The caller then gets whatever Encode left in the vector.
std::vector<std::uint8_t> Bytes(const Bitmap& picture, const FileFormat& format) {
  std::vector<std::uint8_t> bytes;
  const Error e = Encode(picture, format, &bytes);
  EXPECT_FALSE(e) << e.message();
  return bytes;
}

// The temporary stream closes at the end of the statement, so the file is complete on disk before
// a reader opens it.
void WriteAll(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// BMP stores its numbers little-endian, PNG big-endian. The top byte is widened to unsigned first,
// since shifting a promoted int by 24 could reach the sign bit. The caller ensures that four bytes
// exist from at.
std::uint32_t U32(const std::vector<std::uint8_t>& f, std::size_t at, bool bigEndian = false) {
  if (bigEndian)
    return static_cast<std::uint32_t>(f[at]) << 24 | f[at + 1] << 16 | f[at + 2] << 8 | f[at + 3];
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<std::uint32_t>(f[at + 3]) << 24;
}

// A grey barcode-like picture: black and white columns, with one row of mid grey.
Bitmap Stripes(int width, int height) {
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (x % 3 == 0) b.SetPixel(x, y, y == 1 ? Color{100, 100, 100} : gfx::kBlack);
  return b;
}

TEST(FileKinds, EachKindIsFoundByItsNameAndExtensionAndOffersItsFilter) {
  // Mixed case shows that matching ignores it. The dotted folder and a.b.svg show that only the
  // last extension of the file name counts. Rows must stay in the order of FileKinds(), which the
  // loop indexes in parallel.
  const struct {
    FileKind kind;
    const char* name;
    const char* file;
    const char* filter;
    bool vector;
  } cases[] = {
      {FileKind::Bmp, "BMP", "codice.Bmp", "Bitmap (*.bmp)", false},
      {FileKind::Png, "png", "cartella.x/codice.PNG", "PNG (*.png)", false},
      {FileKind::Svg, "svg", "a.b.svg", "SVG (*.svg)", true},
      {FileKind::Pdf, "Pdf", "etichetta.pdf", "PDF (*.pdf)", true},
      {FileKind::Eps, "eps", "x.eps", "EPS (*.eps)", true},
  };
  ASSERT_EQ(FileKinds().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileKinds()[i].kind, c.kind);  // the order the programs offer them
    EXPECT_EQ(KindFromName(c.name), c.kind);
    EXPECT_EQ(KindFromFileName(c.file), c.kind);
    EXPECT_EQ(DialogFilter(c.kind), c.filter);
    EXPECT_EQ(IsVector(c.kind), c.vector);
  }
  // Apart from case a name must match exactly: no spaces, no dot, no file name.
  for (const char* other : {"", "gif", "png ", ".png", "x.png"}) EXPECT_FALSE(KindFromName(other));
  // A bare .png is a name without an extension to std::filesystem, and a folder's extension does
  // not count for the file in it.
  for (const char* other : {"codice", "codice.txt", ".png", "cartella.png/codice", "codice.png.gz"})
    EXPECT_FALSE(KindFromFileName(other)) << other;
  EXPECT_EQ(KindNames(" o "), "bmp, png, svg, pdf o eps");
}

TEST(PictureFiles, BmpHeaderAndRowsFollowTheWindowsLayout) {
  Bitmap b(5, 3);  // 15 bytes a row, padded to 16
  // Two opposite corners with three different channel values each make a flipped row order or
  // swapped channels visible.
  b.SetPixel(0, 0, Color{10, 20, 30});
  b.SetPixel(4, 2, Color{40, 50, 60});
  const std::vector<std::uint8_t> f = Bytes(b, {FileKind::Bmp});
  ASSERT_EQ(f.size(), 14u + 40u + 16u * 3);
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  EXPECT_EQ(U32(f, 2), f.size());
  // Pixel data starts right after the two headers, 14 + 40.
  EXPECT_EQ(U32(f, 10), 54u);
  EXPECT_EQ(U32(f, 14), 40u);
  EXPECT_EQ(U32(f, 18), 5u);
  EXPECT_EQ(U32(f, 22), 3u);
  EXPECT_EQ(f[28], 24);  // bits per pixel: depth 0 is BMP's 24
  EXPECT_EQ(U32(f, 30), 0u);
  // 96 / 0.0254 is 3779.5 pixels per metre, rounded up.
  EXPECT_EQ(U32(f, 38), 3780u);  // 96 dpi
  // Bottom-up, BGR: the first row in the file is the bitmap's last.
  EXPECT_EQ(f[54 + 12], 60);
  EXPECT_EQ(f[54 + 13], 50);
  EXPECT_EQ(f[54 + 14], 40);
  // Row 0 is stored last, at 54 + 2 * 16 = 86, blue first and red two bytes later.
  EXPECT_EQ(f[54 + 2 * 16 + 0], 30);
  EXPECT_EQ(f[54 + 2 * 16 + 2], 10);
}

// Every depth of both picture kinds: the bits per pixel and resolution in the header, and the
// pixels another reader finds (grey kept at 8 and 24 bits, thresholded at 1).
TEST(PictureFiles, EachDepthKeepsItsPixelsAndStatesItsResolution) {
  const fs::path dir = testing::FreshTestFolder("files");
  // A width of 29 fills no row evenly: one bit per pixel leaves 3 spare bits in the fourth byte,
  // and BMP pads 29 bytes to 32 at depth 8 and 87 to 88 at depth 24.
  const Bitmap picture = Stripes(29, 7);
  Bitmap twoTone = picture;
  for (int x = 0; x < 29; x += 3) twoTone.SetPixel(x, 1, gfx::kBlack);  // 100 is ink
  for (const FileKind kind : {FileKind::Bmp, FileKind::Png})
    for (const int depth : {0, 1, 8, 24})
      for (const double dpi : {96.0, 300.0, 600.0}) {
        const std::string name = std::string(InfoOf(kind).name) + "-" + std::to_string(depth) +
                                 "-" + std::to_string(static_cast<int>(dpi));
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> f = Bytes(picture, {kind, depth, dpi});
        // Adding 0.5 before the cast rounds to nearest: 3780, 11811 and 23622 for the three
        // resolutions.
        const std::uint32_t ppm = static_cast<std::uint32_t>(dpi / 0.0254 + 0.5);
        if (kind == FileKind::Bmp) {
          EXPECT_EQ(f[28], depth == 0 ? 24 : depth);
          EXPECT_EQ(U32(f, 38), ppm);
        } else {
          // IHDR's bit depth and colour type; PNG's own choice for grey pictures is 8-bit grey.
          EXPECT_EQ(f[24], depth == 1 ? 1 : 8);
          // Colour type 2 is RGB and 0 is grey, which also serves the 1-bit files.
          EXPECT_EQ(f[25], depth == 24 ? 2 : 0);
          const std::string text(f.begin(), f.end());
          const std::size_t phys = text.find("pHYs");
          ASSERT_NE(phys, std::string::npos);
          // The chunk's data follows its four-letter type: four bytes for x, four for y, then the
          // unit at offset 12.
          EXPECT_EQ(U32(f, phys + 4, true), ppm);
          EXPECT_EQ(f[phys + 12], 1);  // per metre
        }
        const fs::path file = dir / (name + std::string(Extension(kind)));
        ASSERT_FALSE(Save(picture, {kind, depth, dpi}, file));
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), f)
            << "Save writes what Encode gives";
        std::optional<Bitmap> back;
        if (depth == 1 && kind == FileKind::Bmp) {
          // Only the pixel comparison is skipped without this reader; the header and Save have
          // already been checked for this case.
          if (!testing::kHaveMagick) continue;
          back = testing::ReadImageWithMagick(file);
        } else {
          back = testing::ReadImageWithStb(file);
        }
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == (depth == 1 ? twoTone : picture));
      }
}

TEST(PictureFiles, ColouredPicturesStayExactInPng) {
  const fs::path dir = testing::FreshTestFolder("files");
  Bitmap picture(7, 3);
  // One coloured pixel has to turn the default depth from 8-bit grey, as in the test above, to
  // RGB.
  picture.SetPixel(2, 1, Color{10, 200, 30});
  const std::vector<std::uint8_t> png = Bytes(picture, {FileKind::Png});
  EXPECT_EQ(png[25], 2);  // RGB
  WriteAll(dir / "c.png", png);
  const auto decoded = testing::ReadImageWithStb(dir / "c.png");
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(*decoded == picture);
}

TEST(PictureFiles, APictureAloneMakesNoVectorFileAndNoEmptyPng) {
  // The vector starts filled so that the first refusal shows Encode empties its output on failure
  // instead of leaving old bytes.
  std::vector<std::uint8_t> bytes{1, 2, 3};
  for (const FileKind kind : {FileKind::Svg, FileKind::Pdf, FileKind::Eps}) {
    const Error e = Encode(Stripes(9, 4), {kind}, &bytes);
    EXPECT_TRUE(e);
    EXPECT_FALSE(e.message().empty());
    EXPECT_TRUE(bytes.empty());
  }
  EXPECT_TRUE(Encode(Bitmap(), {FileKind::Png}, &bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST(PictureFiles, SaveReplacesAFileAndLeavesNoTemporary) {
  const fs::path dir = testing::FreshTestFolder("files");
  for (const FileKind kind : {FileKind::Bmp, FileKind::Png}) {
    const fs::path file = dir / ("codice" + std::string(Extension(kind)));
    std::ofstream(file) << "old";
    ASSERT_FALSE(Save(Bitmap(4, 4), {kind}, file));
    // The size matches a fresh encoding, so nothing of the old content trails behind.
    EXPECT_EQ(fs::file_size(file), Bytes(Bitmap(4, 4), {kind}).size());
  }
  // One file per kind makes two entries; a leftover temporary would be a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 2);
}

TEST(PictureFiles, FailuresSayWhyAndKeepWhatWasThere) {
  const fs::path dir = testing::FreshTestFolder("files");
  for (const FileKind kind : {FileKind::Bmp, FileKind::Png}) {
    Error error = Save(Bitmap(4, 4), {kind}, dir / "missing" / "codice");
    EXPECT_TRUE(error);
    EXPECT_EQ(error.message(), "file o cartella inesistente");

    // On the second pass the folder already exists, which create_directories accepts without an
    // error.
    fs::create_directories(dir / "folder");
    error = Save(Bitmap(4, 4), {kind}, dir / "folder");
    EXPECT_TRUE(error);
    EXPECT_EQ(error.message(), "è una cartella");
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    // The single entry is folder itself, so the failed save above did not create the missing
    // directory either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);  // no temporary beside it
  }
}

}  // namespace
}  // namespace codicebarre
