#include "fuzz/entries.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "cli/text.h"
#include "engine/raster.h"
#include "engine/screen.h"
#include "engine/symbol.h"
#include "output/file.h"
#include "util/filenames.h"

namespace codicebarre::fuzz {
namespace {

// Reads the bytes front to back; past the end every read gives zeros.
class Reader {
 public:
  explicit Reader(Input data) : data_(data) {}

  std::uint8_t Byte() { return pos_ < data_.size() ? data_[pos_++] : 0; }
  template <typename T>
  T Raw() {
    unsigned char bytes[sizeof(T)] = {};
    for (auto& b : bytes) b = Byte();
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  // The rest as UTF-16 code units, little-endian, any value (unpaired surrogates included).
  std::u16string Units(std::size_t max = SIZE_MAX) {
    std::u16string text;
    while (text.size() < max && data_.size() - pos_ >= 2) {
      text.push_back(static_cast<char16_t>(data_[pos_] | (data_[pos_ + 1] << 8)));
      pos_ += 2;
    }
    return text;
  }

 private:
  Input data_;
  std::size_t pos_ = 0;
};

// Keeps a single render cheap enough for many executions a second; sizes beyond it are still
// computed and checked against the engine's bound, only not drawn.
constexpr long long kMaxDrawnPixels = 4'000'000;

bool IsBlank(char16_t c) {
  return c <= 0x20;
}

// A number for a command-line option: mostly an everyday decimal, sometimes any double at all,
// written as a person could type it.
std::string OptionNumber(Reader& in, bool raw) {
  char buf[512];
  if (raw) {
    std::snprintf(buf, sizeof buf, "%.6f", in.Raw<double>());
  } else {
    std::snprintf(buf, sizeof buf, "%.2f", in.Raw<std::uint16_t>() / 100.0);
  }
  return buf;
}

// The command line's physical options through its own parser and resolution, then both layouts:
// sizes within the engine's bounds, the picture as large as the drawing says, files of the depth
// asked for.
std::string SymbolEntry(Reader& in, std::uint8_t mode) {
  const bool raw = mode & 16;
  const std::uint8_t which = in.Byte();
  std::vector<std::string> args = {"codicebarre-cli", "--layout", (mode & 8) ? "gs1" : "screen"};
  auto add = [&](int bit, const char* name, auto value) {
    if (which & (1 << bit)) args.insert(args.end(), {name, value()});
  };
  add(0, "--dpi", [&] { return OptionNumber(in, raw); });
  add(1, "--x", [&] { return OptionNumber(in, raw); });
  add(2, "--magnification", [&] { return OptionNumber(in, raw); });
  add(3, "--module", [&] { return std::to_string(raw ? in.Raw<std::int32_t>() : in.Byte() % 40); });
  add(4, "--height-mm", [&] { return OptionNumber(in, raw); });
  add(5, "--height", [&] { return std::to_string(in.Raw<std::int16_t>()); });
  add(6, "--reduction", [&] { return OptionNumber(in, raw); });
  if (which & 128) args.emplace_back("--marks");
  const char* depths[] = {"1", "8", "24"};
  args.insert(args.end(), {"--depth", depths[in.Byte() % 3], "--"});
  args.push_back(ToUtf8(in.Units(20)));

  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& a : args) argv.push_back(a.c_str());
  cli::Options options;
  if (cli::ParseOptions(static_cast<int>(argv.size()), argv.data(), &options)) return {};
  const std::u16string code = FromUtf8(options.codes.front());
  const cli::ResolvedSizes sizes = cli::ResolveSizes(options);
  SymbolSettings settings = sizes.render.symbol;
  const SymbolSettings& r = settings;
  const int depth = sizes.render.depth;
  if (r.ModuleWidth >= 1 && sizes.achieved.empty()) return "no report of the module achieved";

  const Result<Drawing> drawing = DrawSymbol(settings, code);
  if (!drawing) {
    if (drawing.error().message().empty()) return "nothing drawn without a message";
    return {};
  }
  const long long w = RasterWidth(*drawing);
  const long long h = RasterHeight(*drawing);
  if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels)
    return "size outside the bound accepted";
  // The light margins and the symbol of the kind (with an add-on: its gap, its bars and its
  // margin), whole modules of whole dots.
  const Symbol symbol = DrawnSymbol(r.Chosen, code);
  const SymbolParts parts = PartsOf(symbol.Kind, code, DrawsUpcA(r, symbol));
  const SymbolGeometry& g = GeometryOf(parts.Form);
  const std::size_t addOn = EncodeParts(parts).AddOnBars.Length();
  const long long gs1Modules =
      addOn > 0 ? std::llround(g.Gs1LeftMargin + g.SymbolModules + g.AddOnGap +
                               static_cast<double>(addOn) + 5)
                : std::llround(g.Gs1LeftMargin + g.SymbolModules + g.Gs1RightMargin);
  if (r.Layout == SymbolLayout::Gs1 && w != gs1Modules * static_cast<long long>(r.ModuleWidth))
    return "gs1 width is not its margins and modules";
  // The SVG writer is ours: any drawing gives a whole document or an Italian refusal. The gs1
  // layout without --dpi draws a vector file with the exact sizes, as the tool does.
  std::optional<Drawing> page = *drawing;
  if (r.ModuleMm) {
    Result<Drawing> exact = DrawSymbol(r, code, DrawingTarget::Vector);
    if (!exact && exact.error().message().empty())
      return "vector drawing refused without a message";
    page.reset();
    if (exact) page = std::move(*exact);
    if (page && (page->Width != drawing->Width || page->ModuleMm != *r.ModuleMm))
      return "exact gs1 drawing is not the module asked across the same modules";
  }
  std::vector<std::uint8_t> svg;
  FileFormat vector{FileKind::Svg};
  vector.TextAsText = (which & 128) != 0;
  if (const Error e = page ? Encode(*page, vector, &svg) : Error()) {
    if (e.message().empty() || !svg.empty()) return "SVG refused without a message, or in part";
  } else if (page) {
    const std::string_view doc(reinterpret_cast<const char*>(svg.data()), svg.size());
    if (!doc.starts_with("<?xml") || !doc.ends_with("</svg>\n")) return "SVG not whole";
    // Outlines only: the digits as text are the code as typed, which may spell anything.
    if (!vector.TextAsText && (doc.find("nan") != doc.npos || doc.find("inf") != doc.npos))
      return "SVG with a number that is not one";
  }
  if (w * h > kMaxDrawnPixels) return {};
  const gfx::Bitmap picture = RasterizeDrawing(*drawing);
  if (picture.Width() != w || picture.Height() != h) return "picture size differs from the drawing";
  std::vector<std::uint8_t> bmp;
  if (const Error e = Encode(picture, {FileKind::Bmp, depth, r.Dpi}, &bmp))
    return "BMP refused: " + e.message();
  const std::size_t stride = ((static_cast<std::size_t>(w) * depth + 7) / 8 + 3) / 4 * 4;
  const std::size_t palette = depth == 1 ? 8 : depth == 8 ? 1024 : 0;
  if (bmp.size() != 54 + palette + stride * static_cast<std::size_t>(h))
    return "BMP size is not its rows of that depth";
  std::vector<std::uint8_t> png;
  if (const Error e = Encode(picture, {FileKind::Png, depth, r.Dpi}, &png))
    return "PNG refused: " + e.message();
  return {};
}

}  // namespace

std::string RenderEntry(Input data) {
  Reader in(data);
  const std::uint8_t mode = in.Byte();
  if (mode & 4) return SymbolEntry(in, mode);
  SymbolSettings settings;
  if (mode & 1) {
    // Anything the settings can hold: what a spin edit or a command line could ever pass on.
    settings.BarHeight = in.Raw<std::int32_t>();
    settings.ModuleWidth = (mode & 2) ? in.Raw<double>() : double(in.Raw<std::int32_t>());
  } else {
    // Sizes a user draws every day, a few of them below the drawing threshold.
    settings.BarHeight = 25 + in.Raw<std::uint16_t>() % 520;
    settings.ModuleWidth = in.Byte() % 49;
    if (mode & 2) settings.ModuleWidth += (in.Byte() % 4) / 4.0;
  }
  const std::u16string code = in.Units();

  const bool drawable = ScreenDrawable(settings);
  std::optional<ImageSize> size;
  if (drawable) {
    const Result<ImageSize> checked = ScreenImageSize(settings, DrawnSymbol(settings.Chosen, code));
    if (checked)
      size = *checked;
    else if (checked.error().message().empty() || checked.error().kind() != ErrorKind::Size)
      return "size refused without a message or not as a size";
    if (size) {
      if (size->Width < 1 || size->Height < 1 || size->Width > kMaxImageSide ||
          size->Height > kMaxImageSide ||
          static_cast<long long>(size->Width) * size->Height > kMaxImagePixels)
        return "size outside the bound accepted";
      if (static_cast<long long>(size->Width) * size->Height > kMaxDrawnPixels) return {};
    }
  }

  const Result<RenderedPicture> rendered = RedrawBarcode(settings, code);
  if (!rendered && rendered.error().kind() == ErrorKind::Size) {
    if (size) return "RedrawBarcode refused a size ScreenImageSize accepted";
    return {};
  }
  if (!drawable) {
    if (rendered) return "settings that draw nothing drew";
    return {};
  }
  if (!size) return "RedrawBarcode drew a size ScreenImageSize refused";
  if (!rendered) return "drawable settings drew nothing";
  const gfx::Bitmap& picture = rendered->Picture;
  if (picture.Width() != size->Width || picture.Height() != size->Height)
    return "picture size differs from ScreenImageSize";
  if (rendered->Caption != SizeCaption(*size)) return "caption differs from the picture size";
  if (settings.ModuleWidth >= 1.0) {
    bool dark = false;
    for (int y = 0; y < picture.Height() && !dark; ++y)
      for (int x = 0; x < picture.Width() && !dark; ++x) dark = picture.Pixel(x, y) != gfx::kWhite;
    if (!dark) return "no bar drawn";
  }
  return {};
}

std::string FileNamesEntry(Input data) {
  Reader in(data);
  const std::uint8_t folderLength = in.Byte() % 32;
  const std::uint8_t extensionLength = in.Byte() % 8;
  const std::u16string folder = in.Units(folderLength);
  const std::u16string extension = in.Units(extensionLength);
  const std::u16string name = in.Units();

  for (const PathSyntax syntax : {PathSyntax::kWindows, PathSyntax::kPosix}) {
    const char16_t sep = PathSeparator(syntax);
    const std::u16string joined = JoinToFolder(folder, name, syntax);
    std::u16string expected = folder;
    if (!folder.empty() && folder.back() != sep) expected += sep;
    expected += name;
    if (joined != expected) return "JoinToFolder does not put exactly one separator";

    const std::u16string forced = ForceExtension(name, extension, syntax);
    const std::size_t cut =
        syntax == PathSyntax::kWindows ? name.find_last_of(u"\\/") : name.find_last_of(u'/');
    const std::size_t fileStart = cut == std::u16string::npos ? 0 : cut + 1;
    const bool dotInFile = name.find(u'.', fileStart) != std::u16string::npos;
    const bool wantExtension = !dotInFile && HasText(name);
    if (forced != (wantExtension ? name + u"." + extension : name))
      return "ForceExtension gives the wrong name";
  }

  const std::u16string saved = AppFolder;
  AppFolder = folder;
  const bool sameJoin = JoinToAppFolder(name) == JoinToFolder(folder, name, kNativePathSyntax);
  const bool sameForce =
      ForceExtension(name, extension) == ForceExtension(name, extension, kNativePathSyntax);
  AppFolder = saved;
  if (!sameJoin) return "JoinToAppFolder differs from JoinToFolder on the native syntax";
  if (!sameForce) return "ForceExtension differs from its native form";

  for (const std::u16string& text : {name, folder, extension}) {
    const std::u16string trimmed = TrimBlanks(text);
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    std::size_t end = text.size();
    while (end > first && IsBlank(text[end - 1])) --end;
    if (trimmed != text.substr(first, end - first)) return "TrimBlanks keeps or drops too much";
    if (HasText(text) != !trimmed.empty()) return "HasText disagrees with TrimBlanks";
  }
  return {};
}

}  // namespace codicebarre::fuzz
