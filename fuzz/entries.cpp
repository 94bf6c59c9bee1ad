#include "fuzz/entries.h"

#include <cstring>
#include <optional>
#include <utility>

#include "engine/render.h"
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

}  // namespace

std::string RenderEntry(Input data) {
  Reader in(data);
  RenderSettings settings;
  const std::uint8_t mode = in.Byte();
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
  settings.CurrentCode = in.Units();
  const std::u16string code = settings.CurrentCode;

  const bool drawable = SettingsDrawable(settings);
  std::optional<ImageSize> size;
  if (drawable) {
    try {
      size = ImageSizeFor(settings, code.size());
    } catch (const ImageSizeError& e) {
      if (std::strlen(e.what()) == 0) return "size refused without a message";
    }
    if (size) {
      if (size->Width < 1 || size->Height < 1 || size->Width > kMaxImageSide ||
          size->Height > kMaxImageSide ||
          static_cast<long long>(size->Width) * size->Height > kMaxImagePixels)
        return "size outside the bound accepted";
      if (static_cast<long long>(size->Width) * size->Height > kMaxDrawnPixels) return {};
    }
  }

  std::optional<RenderedPicture> rendered;
  try {
    rendered = RedrawBarcode(settings);
  } catch (const ImageSizeError&) {
    if (size) return "RedrawBarcode refused a size ImageSizeFor accepted";
    return {};
  }
  if (settings.CurrentCode != code) return "CurrentCode changed by the render";
  if (!drawable) {
    if (rendered) return "settings that draw nothing drew";
    return {};
  }
  if (!size) return "RedrawBarcode drew a size ImageSizeFor refused";
  if (!rendered) return "drawable settings drew nothing";
  const gfx::Bitmap& picture = rendered->Picture;
  if (picture.Width() != size->Width || picture.Height() != size->Height)
    return "picture size differs from ImageSizeFor";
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
