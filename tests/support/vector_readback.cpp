#include "tests/support/vector_readback.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <memory>

#include "tests/support/decode.h"

namespace codicebarre::testing {
namespace {

std::string Quoted(const std::filesystem::path& p) {
  std::string out = "'";
  for (const char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

namespace {

// Runs the command through the shell; true when it exits with status 0. *out gets its output.
bool RunCommand([[maybe_unused]] const std::string& command, [[maybe_unused]] std::string* out) {
#ifdef _WIN32
  return false;  // the renderers are Linux programs
#else
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  char buf[512];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out->append(buf, n);
  const int status = pclose(pipe);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

}  // namespace

std::optional<std::string> CommandOutput(const std::string& command) {
  std::string out;
  if (!RunCommand(command, &out)) return std::nullopt;
  return out;
}

std::optional<gfx::Bitmap> RenderBack(const std::filesystem::path& file, int dpi,
                                      const std::filesystem::path& png) {
  const std::string ext = file.extension().string();
  const std::string r = std::to_string(dpi);
  std::string command;
  if (ext == ".svg") {
    command = "rsvg-convert -d " + r + " -p " + r + " -b white -f png -o " + Quoted(png) + " " +
              Quoted(file);
  } else if (ext == ".pdf") {
    // pdftoppm adds the extension to the root it is given.
    std::filesystem::path root = png;
    root.replace_extension();
    command = "pdftoppm -r " + r + " -png -singlefile " + Quoted(file) + " " + Quoted(root);
  } else if (ext == ".eps") {
    // Anti-aliased, and without Ghostscript's default fill adjustment, which widens every
    // filled shape by up to a pixel: the ink then is the shape's own area.
    command =
        "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -dGraphicsAlphaBits=4 -dTextAlphaBits=4 "
        "-sDEVICE=png16m -r" +
        r + " -sOutputFile=" + Quoted(png) + " -c '0 0 .setfilladjust2' -f " + Quoted(file);
  } else {
    return std::nullopt;
  }
  std::filesystem::remove(png);
  // A renderer that fails says why in the test's log.
  std::string out;
  if (!RunCommand(command + " 2>&1", &out)) {
    std::fprintf(stderr, "%s\nfailed: %s\n", command.c_str(), out.c_str());
    return std::nullopt;
  }
  std::optional<gfx::Bitmap> read = ReadImageWithStb(png);
  if (!read)
    std::fprintf(stderr, "%s\nwrote no picture that can be read: %s\n", command.c_str(),
                 out.c_str());
  return read;
}

std::optional<std::pair<double, double>> PdfPageMm(const std::filesystem::path& file) {
  const std::optional<std::string> info = CommandOutput("pdfinfo " + Quoted(file));
  if (!info) return std::nullopt;
  const std::size_t at = info->find("Page size:");
  if (at == std::string::npos) return std::nullopt;
  double w = 0, h = 0;
  if (std::sscanf(info->c_str() + at, "Page size: %lf x %lf pts", &w, &h) != 2) return std::nullopt;
  return std::pair{w * 25.4 / 72, h * 25.4 / 72};
}

bool XmllintAccepts(const std::filesystem::path& file) {
  return CommandOutput("xmllint --noout " + Quoted(file) + " 2>&1").has_value();
}

}  // namespace codicebarre::testing
