// SVG, PDF and EPS files rendered back to pixels by rsvg-convert, pdftoppm and Ghostscript, then
// read by zxing-cpp and zbarimg; sizes, bar widths and the digits checked against the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/raster.h"
#include "engine/symbol.h"
#include "engine/symbology.h"
#include "output/file.h"
#include "output/vector.h"
#include "tests/support/decode.h"
#include "tests/support/scratch.h"
#include "tests/support/text_files.h"
#include "tests/support/vector_readback.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using testing::RenderBack;
using testing::Slurp;

std::string ExtensionOf(FileKind f) {
  return std::string(Extension(f));
}

// The screen layout, as the window and the command line draw it.
Drawing ScreenDrawing(const std::string& code, int height = 120, int module = 3) {
  const std::u16string text(code.begin(), code.end());
  SymbolSettings settings;
  settings.BarHeight = height;
  settings.ModuleWidth = module;
  Result<Drawing> d = DrawSymbol(settings, text);
  EXPECT_TRUE(d.has_value());
  return d ? std::move(*d) : Drawing{};
}

// A module drawing made here from the encoder's pattern: one rectangle per dark module (the
// backend joins them), the light margins of the symbol, no digits.
Drawing ModuleDrawing(const std::string& code, double moduleMm, double reduction = 0) {
  const std::u16string text(code.begin(), code.end());
  const TRenderContext c = EncodeCode(SymbologyOf(text), text);
  const std::string_view pattern = c.Pattern.View();
  const bool ean13 = c.Kind != Symbology::Ean8;
  const std::size_t modules = ean13 ? 95 : 67;
  const int left = ean13 ? 11 : 7, right = 7;
  Drawing d;
  d.Unit = DrawingUnit::Module;
  d.ModuleMm = moduleMm;
  d.Width = left + static_cast<double>(modules) + right;
  d.Height = 60;
  d.BarReduction = reduction;
  for (std::size_t i = 0; i < modules; ++i)
    if (pattern[i] == '1')
      d.Rects.push_back({Box{left + double(i), 5, left + double(i) + 1, 55}, /*Bar=*/true});
  return d;
}

class VectorFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::FreshTestFolder("vector"); }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Save(const Drawing& d, FileKind kind, const std::string& stem, bool textAsText = false) {
    fs::path path = dir_ / (stem + ExtensionOf(kind));
    FileFormat format{kind};
    format.TextAsText = textAsText;
    const Error e = codicebarre::Save(d, format, path);
    EXPECT_FALSE(e) << e.message();
    return path;
  }

  fs::path dir_;
};

struct Case {
  const char* name;
  std::string code;
  bool screen;  // the screen layout; otherwise a module drawing at 0.330 mm
  FileKind format;
  bool textAsText = false;
};

TEST_F(VectorFiles, EveryFileRendersBackAndDecodesAtTwoResolutions) {
  const Case cases[] = {
      {"ean13_screen_svg", "4006381333931", true, FileKind::Svg},
      {"ean13_screen_pdf", "4006381333931", true, FileKind::Pdf},
      {"ean13_screen_eps", "4006381333931", true, FileKind::Eps},
      {"ean8_screen_svg_text", "96385074", true, FileKind::Svg, true},
      {"ean8_screen_pdf", "96385074", true, FileKind::Pdf},
      {"upca_screen_eps", "036000291452", true, FileKind::Eps},
      {"ean13_modules_svg", "5901234123457", false, FileKind::Svg},
      {"ean13_modules_pdf", "5901234123457", false, FileKind::Pdf},
      {"ean13_modules_eps", "5901234123457", false, FileKind::Eps},
      {"ean8_modules_pdf", "55123457", false, FileKind::Pdf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawing d = c.screen ? ScreenDrawing(c.code) : ModuleDrawing(c.code, 0.330);
    const fs::path file = Save(d, c.format, c.name, c.textAsText);
    const double widthMm = d.Width * MillimetresPerUnit(d);
    const double heightMm = d.Height * MillimetresPerUnit(d);

    // At least two and a half dots per module: at 150 dpi a 0.330 mm module is 1.95 dots, where
    // zxing-cpp gives up on Ghostscript's rendering although zbarimg reads it.
    for (const int dpi : c.screen ? std::vector<int>{150, 400} : std::vector<int>{200, 600}) {
      SCOPED_TRACE(dpi);
      const fs::path png = dir_ / (std::string(c.name) + "-" + std::to_string(dpi) + ".png");
      const std::optional<gfx::Bitmap> back = RenderBack(file, dpi, png);
      ASSERT_TRUE(back.has_value());
      EXPECT_NEAR(back->Width(), widthMm / 25.4 * dpi, 1.0);
      EXPECT_NEAR(back->Height(), heightMm / 25.4 * dpi, 1.0);
      const std::optional<std::string> zxing = testing::DecodeWithZxing(*back);
      ASSERT_TRUE(zxing.has_value());
      EXPECT_TRUE(testing::SameNumber(*zxing, c.code)) << *zxing;
      const std::optional<std::string> zbar = testing::DecodeWithZbar(png);
      ASSERT_TRUE(zbar.has_value());
      EXPECT_TRUE(testing::SameNumber(*zbar, c.code)) << *zbar;
    }

    const std::string bytes = Slurp(file);
    if (c.format == FileKind::Pdf) {
      const auto page = testing::PdfPageMm(file);
      ASSERT_TRUE(page.has_value());
      EXPECT_NEAR(page->first, widthMm, 0.05);
      EXPECT_NEAR(page->second, heightMm, 0.05);
    }
    if (c.format == FileKind::Svg) {
      EXPECT_TRUE(testing::XmllintAccepts(file));
      // The page's size in millimetres, to the micrometre, for programs that place the file.
      const std::string svg = bytes.substr(0, bytes.find('>', bytes.find("<svg")));
      auto attributeMm = [&svg](const std::string& name) {
        const std::size_t at = svg.find(" " + name + "=\"");
        if (at == std::string::npos) return -1.0;
        const std::size_t from = at + name.size() + 3, to = svg.find("mm\"", from);
        return to == std::string::npos ? -1.0 : std::stod(svg.substr(from, to - from));
      };
      EXPECT_NEAR(attributeMm("width"), widthMm, 1e-6) << svg;
      EXPECT_NEAR(attributeMm("height"), heightMm, 1e-6) << svg;
      EXPECT_EQ(bytes.find("<text") != std::string::npos, c.textAsText);
      if (c.textAsText) {
        EXPECT_NE(bytes.find("font-family=\"'Liberation Sans', Arial, Helvetica, sans-serif\""),
                  std::string::npos);
      }
    }
    if (c.format == FileKind::Eps) {
      EXPECT_TRUE(bytes.starts_with("%!PS-Adobe-3.0 EPSF-3.0"));
      // The page itself, to the micrometre, for programs that place the file.
      const std::size_t at = bytes.find("\n%%HiResBoundingBox: ");
      ASSERT_NE(at, std::string::npos);
      std::istringstream box(bytes.substr(at + 21, bytes.find('\n', at + 1) - at - 21));
      double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
      box >> x0 >> y0 >> x1 >> y1;
      EXPECT_EQ(x0, 0);
      EXPECT_EQ(y0, 0);
      EXPECT_NEAR(x1 * 25.4 / 72, widthMm, 1e-6);
      EXPECT_NEAR(y1 * 25.4 / 72, heightMm, 1e-6);
    }
    if (c.format != FileKind::Svg) {
      // Black is one ink: grey level 0, never an RGB or CMYK colour.
      for (const char* op : {" rg\n", " RG\n", " k\n", " K\n", " sc\n", " scn\n", "setrgbcolor",
                             "setcmykcolor", "setcolor\n", "DeviceRGB"})
        EXPECT_EQ(bytes.find(op), std::string::npos) << op;
      EXPECT_NE(bytes.find(c.format == FileKind::Pdf ? "\n0 g\n" : "\n0 setgray\n"),
                std::string::npos);
    }
  }
}

// A page side beyond 14400 points (5080 mm), which PDF readers do not open, is refused in
// Italian before anything is written; SVG has no such bound.
TEST_F(VectorFiles, APageBeyondWhatReadersOpenIsRefused) {
  // 113 modules of 45 mm: 5085 mm wide.
  const Drawing wide = ModuleDrawing("4006381333931", 45);
  const Drawing fits = ModuleDrawing("4006381333931", 44.9);
  for (const FileKind kind : {FileKind::Pdf, FileKind::Eps}) {
    SCOPED_TRACE(ExtensionOf(kind));
    const fs::path file = dir_ / ("largo" + ExtensionOf(kind));
    const Error e = codicebarre::Save(wide, {kind}, file);
    ASSERT_TRUE(e);
    EXPECT_EQ(e.message(),
              "Pagina troppo grande: 14414,17 x 7653,54 pt, 5085,00 x 2700,00 mm (massimo 14400 pt "
              "per lato, 5080,00 mm)");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(codicebarre::Save(fits, {kind}, file));
  }
  EXPECT_FALSE(codicebarre::Save(wide, {FileKind::Svg}, dir_ / "largo.svg"));
}

TEST_F(VectorFiles, ModuleDrawingAtAThirdOfAMillimetreHasTheExactPageWidth) {
  // 11 + 95 + 7 modules of 0.330 mm.
  const fs::path file = Save(ModuleDrawing("4006381333931", 0.330), FileKind::Pdf, "x330");
  const auto page = testing::PdfPageMm(file);
  ASSERT_TRUE(page.has_value());
  EXPECT_NEAR(page->first, 37.29, 0.05);
}

// One row through the bars at 600 dpi, where module edges fall between pixels: inside each bar
// no pixel is lighter than black (no seam where two modules meet), and the ink in the row is
// the bars' reduced width to a tenth of a pixel per edge.
TEST_F(VectorFiles, BarsHaveNoSeamsAndTheReductionIsExact) {
  const double moduleMm = 0.3, reduction = 0.2;  // modules
  const int dpi = 600;
  const double pxPerModule = moduleMm / 25.4 * dpi;
  const Drawing d = ModuleDrawing("4006381333931", moduleMm, reduction);
  const TRenderContext c = EncodeCode(Symbology::Ean13, u"4006381333931");
  const std::string_view pattern = c.Pattern.View();
  // Bars as runs of dark modules: [first, end) module positions on the page.
  std::vector<std::pair<int, int>> bars;
  for (int i = 0; i < 95; ++i)
    if (pattern[i] == '1') {
      if (!bars.empty() && bars.back().second == 11 + i)
        ++bars.back().second;
      else
        bars.emplace_back(11 + i, 12 + i);
    }
  double expectedInk = 0;
  for (const auto& [first, end] : bars) expectedInk += (end - first - reduction) * pxPerModule;

  for (const FileKind format : {FileKind::Svg, FileKind::Pdf, FileKind::Eps}) {
    SCOPED_TRACE(ExtensionOf(format));
    const fs::path file = Save(d, format, "seams");
    const std::optional<gfx::Bitmap> back = RenderBack(file, dpi, dir_ / "seams.png");
    ASSERT_TRUE(back.has_value());
    const int y = back->Height() / 2;
    const std::uint8_t* row = back->Row(y);
    double ink = 0;
    for (int x = 0; x < back->Width(); ++x) ink += (255 - row[3 * x]) / 255.0;
    EXPECT_NEAR(ink, expectedInk, 0.2 * static_cast<double>(bars.size()));
    for (const auto& [first, end] : bars) {
      const int from = static_cast<int>(std::ceil((first + reduction / 2) * pxPerModule)) + 1;
      const int to = static_cast<int>(std::floor((end - reduction / 2) * pxPerModule)) - 2;
      for (int x = from; x <= to; ++x) ASSERT_LT(row[3 * x], 8) << "x " << x;
    }
  }
}

// At 96 dpi the screen layout renders back as the raster picture: the bars pixel for pixel, the
// digits (unhinted outlines against hinted glyphs) with about the same ink in the same place.
TEST_F(VectorFiles, ScreenLayoutAt96DpiIsTheRasterPicture) {
  const Drawing d = ScreenDrawing("4006381333931", 150, 4);
  const gfx::Bitmap raster = RasterizeDrawing(d);
  ASSERT_FALSE(d.Glyphs.empty());
  const int digitTop = static_cast<int>(d.Glyphs.front().Clip->Top);
  for (const FileKind format : {FileKind::Svg, FileKind::Pdf, FileKind::Eps}) {
    SCOPED_TRACE(ExtensionOf(format));
    const fs::path file = Save(d, format, "screen");
    const std::optional<gfx::Bitmap> back = RenderBack(file, 96, dir_ / "screen.png");
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->Width(), raster.Width());
    ASSERT_EQ(back->Height(), raster.Height());
    int differing = 0;
    double inkBack = 0, inkRaster = 0;
    long long xBack = 0, xRaster = 0;
    for (int y = 0; y < raster.Height(); ++y)
      for (int x = 0; x < raster.Width(); ++x) {
        const int a = back->Row(y)[3 * x], b = raster.Row(y)[3 * x];
        if (y < digitTop) {
          differing += (a < 128) != (b < 128);
        } else {
          inkBack += (255 - a) / 255.0;
          inkRaster += (255 - b) / 255.0;
          xBack += static_cast<long long>(255 - a) * x;
          xRaster += static_cast<long long>(255 - b) * x;
        }
      }
    EXPECT_EQ(differing, 0);
    EXPECT_NEAR(inkBack, inkRaster, 0.15 * inkRaster);
    // The ink's centre across the digit band: the same place to a pixel.
    EXPECT_NEAR(xBack / (255 * inkBack), xRaster / (255 * inkRaster), 1.0);
  }
}

TEST_F(VectorFiles, RefusalsAreItalianAndLeaveNoFile) {
  std::vector<std::uint8_t> bytes;
  Drawing empty;
  Error e = Encode(empty, {FileKind::Pdf}, &bytes);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.message(), "dimensioni della pagina non ammesse per il file vettoriale");
  EXPECT_TRUE(bytes.empty());

  const Drawing d = ScreenDrawing("96385074");
  const fs::path missing = dir_ / "manca" / "codice.svg";
  e = codicebarre::Save(d, {FileKind::Svg}, missing);
  ASSERT_TRUE(e);
  EXPECT_FALSE(e.message().empty());
  EXPECT_FALSE(fs::exists(missing.parent_path()));

  // A folder under the name stays a folder, and nothing beside it is left behind.
  fs::create_directories(dir_ / "cartella.pdf");
  e = codicebarre::Save(d, {FileKind::Pdf}, dir_ / "cartella.pdf");
  ASSERT_TRUE(e);
  EXPECT_TRUE(fs::is_directory(dir_ / "cartella.pdf"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace codicebarre
