#include "tests/support/vector_readback.h"

#include <algorithm>
#include <cstdio>

#include "tests/support/decode.h"

namespace codicebarre::testing {
std::optional<gfx::Bitmap> RenderBack(const std::filesystem::path& file, int dpi,
                                      const std::filesystem::path& png) {
  const std::string ext = file.extension().string();
  const std::string r = std::to_string(dpi);
  std::string command;
  if (ext == ".svg") {
    command = "rsvg-convert -d " + r + " -p " + r + " -b white -f png -o " + ShellQuoted(png) +
              " " + ShellQuoted(file);
  } else if (ext == ".pdf") {
    // pdftoppm adds the extension to the root it is given.
    std::filesystem::path root = png;
    root.replace_extension();
    command =
        "pdftoppm -r " + r + " -png -singlefile " + ShellQuoted(file) + " " + ShellQuoted(root);
  } else if (ext == ".eps") {
    // Anti-aliased, and without Ghostscript's default fill adjustment, which widens every
    // filled shape by up to a pixel: the ink then is the shape's own area.
    command =
        "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -dGraphicsAlphaBits=4 -dTextAlphaBits=4 "
        "-sDEVICE=png16m -r" +
        r + " -sOutputFile=" + ShellQuoted(png) + " -c '0 0 .setfilladjust2' -f " +
        ShellQuoted(file);
  } else {
    return std::nullopt;
  }
  std::filesystem::remove(png);
  // A renderer that fails says why in the test's log.
  const std::optional<CommandRun> run = RunCommand(command + " 2>&1");
  if (!run || !run->succeeded) {
    std::fprintf(stderr, "%s\nfailed: %s\n", command.c_str(), run ? run->output.c_str() : "");
    return std::nullopt;
  }
  std::optional<gfx::Bitmap> read = ReadImageWithStb(png);
  if (!read)
    std::fprintf(stderr, "%s\nwrote no picture that can be read: %s\n", command.c_str(),
                 run->output.c_str());
  return read;
}

std::optional<std::pair<double, double>> PdfPageMm(const std::filesystem::path& file) {
  const std::optional<std::string> info = CommandOutput("pdfinfo " + ShellQuoted(file));
  if (!info) return std::nullopt;
  const std::size_t at = info->find("Page size:");
  if (at == std::string::npos) return std::nullopt;
  double w = 0, h = 0;
  if (std::sscanf(info->c_str() + at, "Page size: %lf x %lf pts", &w, &h) != 2) return std::nullopt;
  return std::pair{w * 25.4 / 72, h * 25.4 / 72};
}

std::optional<SvgGeometry> SvgGeometryMm(const std::string& svg) {
  double width = 0, height = 0, units = 0, unitsHigh = 0;
  const std::size_t at = svg.find("<svg ");
  if (at == std::string::npos) return std::nullopt;
  const std::size_t size = svg.find(" width=\"", at), box = svg.find(" viewBox=\"", at);
  if (size == std::string::npos || box == std::string::npos ||
      std::sscanf(svg.c_str() + size, " width=\"%lfmm\" height=\"%lfmm\"", &width, &height) != 2 ||
      std::sscanf(svg.c_str() + box, " viewBox=\"0 0 %lf %lf\"", &units, &unitsHigh) != 2 ||
      !(units > 0))
    return std::nullopt;
  const double mmPerUnit = width / units;
  SvgGeometry g{width, height, 0, 0};
  const std::string start = "<path fill=\"#000000\" d=\"";
  std::size_t p = svg.find(start);
  if (p == std::string::npos) return std::nullopt;
  p += start.size();
  double firstLeft = 1e300, shortest = 1e300;
  double left = 0, top = 0, right = 0, bottom = 0, back = 0;
  int used = 0;
  while (std::sscanf(svg.c_str() + p, "M%lf %lfH%lfV%lfH%lfZ%n", &left, &top, &right, &bottom,
                     &back, &used) == 5) {
    p += static_cast<std::size_t>(used);
    if (left < firstLeft) {
      firstLeft = left;
      g.firstBarMm = (right - left) * mmPerUnit;
    }
    shortest = std::min(shortest, bottom - top);
  }
  if (shortest == 1e300 || svg.compare(p, 1, "\"") != 0) return std::nullopt;
  g.shortestBarMm = shortest * mmPerUnit;
  return g;
}

bool XmllintAccepts(const std::filesystem::path& file) {
  return CommandOutput("xmllint --noout " + ShellQuoted(file) + " 2>&1").has_value();
}

}  // namespace codicebarre::testing
