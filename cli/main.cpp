// codicebarre-cli: renders one code as the preview window would and writes it as a BMP file.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/encoder.h"
#include "engine/render.h"
#include "graphics/bmp.h"

namespace {

using codicebarre::RenderSettings;

constexpr const char* kUsage =
    "uso: codicebarre-cli [--height N] [--module N] [--output FILE.bmp] [--pattern] [--] CODICE\n";

// Command-line bytes are UTF-8; each code point becomes one or two UTF-16 units. Malformed
// bytes become U+FFFD.
std::u16string FromUtf8(std::string_view s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 || (c >> 4) == 14 || (c >> 3) == 30) {
      len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
      cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
      bool ok = i + len <= s.size();
      for (std::size_t k = 1; ok && k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        ok = (cc >> 6) == 2;
        cp = (cp << 6) | (cc & 0x3F);
      }
      if (!ok || cp > 0x10FFFF) {
        cp = 0xFFFD;
        len = 1;
      }
    }
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string ToAscii(const std::u16string& s) {
  return {s.begin(), s.end()};
}

bool ParseInt(std::string_view text, std::int32_t* value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && ptr == end;
}

class Collector : public codicebarre::RenderTarget {
 public:
  void SetPicture(codicebarre::gfx::Bitmap picture) override { picture_ = std::move(picture); }
  void SetSizeCaption(const std::u16string& caption) override { caption_ = caption; }
  codicebarre::gfx::Bitmap picture_;
  std::u16string caption_;
};

}  // namespace

int main(int argc, char** argv) {
  RenderSettings settings;
  settings.BarHeight = 240;
  std::int32_t module = 6;
  std::string output;
  bool pattern = false;
  bool haveCode = false;
  bool optionsEnded = false;
  std::string code;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "codicebarre-cli: manca il valore di %s\n%s", name.data(), kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--height" || arg == "--module")) {
      const char* v = value(arg);
      std::int32_t* target = arg == "--height" ? &settings.BarHeight : &module;
      if (!ParseInt(v, target)) {
        std::fprintf(stderr, "codicebarre-cli: %s vuole un numero intero, non \"%s\"\n", arg.data(),
                     v);
        return 2;
      }
    } else if (!optionsEnded && arg == "--output") {
      output = value(arg);
    } else if (!optionsEnded && arg == "--pattern") {
      pattern = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "codicebarre-cli: opzione sconosciuta %s\n%s", argv[i], kUsage);
      return 2;
    } else if (haveCode) {
      std::fprintf(stderr, "codicebarre-cli: un solo codice, per favore\n%s", kUsage);
      return 2;
    } else {
      code = arg;
      haveCode = true;
    }
  }
  if (!haveCode) {
    std::fprintf(stderr, "codicebarre-cli: manca il codice\n%s", kUsage);
    return 2;
  }
  settings.ModuleWidth = module;
  settings.CurrentCode = FromUtf8(code);

  if (pattern) {
    codicebarre::TRenderContext context;
    context.Code = settings.CurrentCode;
    context.IsEan13 = context.Code.size() > 8;
    codicebarre::StartPattern(context);
    codicebarre::EncodePattern(context);
    std::printf("%.*s\n", static_cast<int>(context.Pattern.Length()),
                context.Pattern.View().data());
  }

  Collector target;
  try {
    codicebarre::RedrawBarcode(settings, target);
  } catch (const codicebarre::ImageSizeError& e) {
    std::fprintf(stderr, "codicebarre-cli: %s\n", e.what());
    return 1;
  }
  if (target.caption_.empty()) {
    std::fprintf(stderr,
                 "codicebarre-cli: niente da disegnare (altezza oltre 30 e spessore oltre 0, "
                 "per favore)\n");
    return 1;
  }
  std::printf("%s\n", ToAscii(target.caption_).c_str());
  if (!output.empty()) {
    std::string error;
    if (!codicebarre::gfx::SaveBmp(target.picture_, output, &error)) {
      std::fprintf(stderr, "codicebarre-cli: impossibile scrivere %s: %s\n", output.c_str(),
                   error.c_str());
      return 1;
    }
  }
  return 0;
}
