#include "cli/app.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <system_error>
#include <thread>

#include "cli/batch.h"
#include "cli/list.h"
#include "cli/naming.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/text.h"
#include "cli/verify.h"
#include "engine/check_digit.h"
#include "engine/render.h"
#include "platform/memory.h"
#include "platform/terminal.h"

#ifndef CODICEBARRE_VERSION
#define CODICEBARRE_VERSION "?"
#endif

namespace codicebarre::cli {
namespace {

constexpr const char* kProgram = "codicebarre-cli";
// A batch this long earns a progress display on a terminal.
constexpr std::size_t kProgressFrom = 300;

void Error(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

std::string Pattern(const std::string& code) {
  return std::string(EncodeCode(FromUtf8(code)).Pattern.View());
}

// The code to draw under the check mode, or nothing with *why set when it is refused.
std::optional<std::string> Checked(const std::string& code, CheckMode mode, std::string* why) {
  if (mode == CheckMode::None) return code;
  const std::u16string text = FromUtf8(code);
  if (mode == CheckMode::Add) {
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) {
      return c >= u'0' && c <= u'9';
    });
    if (digits && (text.size() == 7 || text.size() == 11 || text.size() == 12))
      return code + static_cast<char>('0' + CheckDigitFor(text));
    if (!digits || (text.size() != 8 && text.size() != 13)) {
      *why =
          "con --check add servono 12, 11 o 7 cifre, oppure 13 o 8 con la cifra di controllo "
          "(sono " +
          std::to_string(CountCodePoints(text)) + " caratteri" +
          (digits || text.empty() ? "" : ", non tutti cifre") + ")";
      return std::nullopt;
    }
  }
  if (std::string v = VerifyCode(text); !v.empty()) {
    *why = "verifica: " + v;
    return std::nullopt;
  }
  return code;
}

// Whether the sizes draw anything at all.
bool Drawable(const RenderOptions& r) {
  if (r.layout == SymbolLayout::Gs1) return r.module >= 1 && (!r.height || *r.height > 0);
  return r.height.value_or(240) > 30 && r.module > 0;
}

// "riga 7 (\"123\")", the place a message is about.
std::string Where(const BatchItem& item) {
  return item.label.empty() ? "\"" + item.code + "\"" : item.label + " (\"" + item.code + "\")";
}

// One code on the command line: what the first version of the tool did, plus checks and PNG.
int RunOne(const Options& o, const RenderOptions& render) {
  std::string why;
  const std::optional<std::string> checked = Checked(o.codes.front(), o.check, &why);
  if (!checked) {
    Error("\"" + o.codes.front() + "\": " + why + (o.pattern ? "" : ": nessun file scritto"));
    return 1;
  }
  const std::string& code = *checked;
  if (o.pattern) std::printf("%s\n", Pattern(code).c_str());

  BatchItem item;
  item.code = code;
  if (!o.pattern && (o.output || o.outDir)) {
    std::string name;
    if (o.output) {
      name = *o.output;
      item.format = o.format.value_or(FormatFromName(name).value_or(ImageFormat::Bmp));
      item.path = PathFromUtf8(name);
    } else {
      item.format = o.format.value_or(ImageFormat::Bmp);
      name = SafeFileStem(code) + std::string(Extension(item.format));
      item.path = PathFromUtf8(*o.outDir) / PathFromUtf8(name);
    }
    item.shownPath = PathToUtf8(item.path);
  }
  const BatchResult result = ProcessItem(item, render);
  if (!result.ok) {
    Error(result.error);
    return 1;
  }
  if (!o.quiet) std::printf("%s\n", result.caption.c_str());
  return 0;
}

// Where the codes of a batch come from: the command line or a list.
class Source {
 public:
  explicit Source(const Options& o) : o_(o) {}

  // An unreadable list: the reason; nothing has been read then.
  std::string Open() {
    if (!o_.batch) return {};
    if (*o_.batch == "-") {
      reader_.emplace(std::cin);
      return {};
    }
    const std::filesystem::path path = PathFromUtf8(*o_.batch);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return "e' una cartella";
    file_.open(path, std::ios::binary);
    if (!file_) return std::system_category().message(errno ? errno : ENOENT);
    // A file can be counted ahead for the progress display; a pipe cannot.
    std::ifstream counting(path, std::ios::binary);
    total_ = CountListLines(counting);
    reader_.emplace(file_);
    return {};
  }

  std::size_t Total() const { return o_.batch ? total_ : o_.codes.size(); }

  bool Next(ListLine* line) {
    if (!reader_) {
      if (next_ >= o_.codes.size()) return false;
      line->number = next_ + 1;
      line->code = o_.codes[next_++];
      line->name.clear();
      line->error.clear();
      return true;
    }
    return reader_->Next(line);
  }

  std::string Label(const ListLine& line) const {
    return (reader_ ? "riga " : "codice ") + std::to_string(line.number);
  }
  std::string ReadError() const { return reader_ ? reader_->ReadError() : std::string(); }

 private:
  const Options& o_;
  std::ifstream file_;
  std::optional<ListReader> reader_;
  std::size_t total_ = 0;
  std::size_t next_ = 0;
};

int RunMany(const Options& o, const RenderOptions& render) {
  Source source(o);
  if (const std::string why = source.Open(); !why.empty()) {
    Error("impossibile leggere l'elenco " + *o.batch + ": " + why);
    return 1;
  }
  const std::string listName = o.batch && *o.batch != "-" ? *o.batch : "standard input";

  if (o.pattern) {
    int status = 0;
    ListLine line;
    while (source.Next(&line)) {
      if (!line.error.empty()) {
        Error(source.Label(line) + ": " + line.error);
        status = 1;
        continue;
      }
      std::string why;
      if (const auto checked = Checked(line.code, o.check, &why)) {
        std::printf("%s\n", Pattern(*checked).c_str());
      } else {
        Error(source.Label(line) + " (\"" + line.code + "\"): " + why);
        status = 1;
      }
    }
    if (const std::string why = source.ReadError(); !why.empty()) {
      Error("impossibile leggere l'elenco " + listName + ": " + why);
      status = 1;
    }
    return status;
  }

  const std::filesystem::path outDir = PathFromUtf8(o.outDir.value_or("."));
  {
    std::error_code ec;
    const auto status = std::filesystem::status(outDir, ec);
    if (!std::filesystem::is_directory(status)) {
      Error("cartella di uscita " + PathToUtf8(outDir) + " " +
            (std::filesystem::exists(status) ? "non e' una cartella" : "inesistente") +
            ": nessun file scritto");
      return 1;
    }
  }

  unsigned jobs = o.jobs;
  if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
  if (!o.batch) jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, o.codes.size()));

  const bool terminal = platform::IsTerminal(stderr);
  Progress progress(stderr, terminal && !o.quiet);
  std::size_t total = source.Total();
  progress.SetTotal(total);
  std::size_t written = 0, failed = 0, invalid = 0, done = 0;
  auto report = [&](const BatchItem& item, const BatchResult& result) {
    ++done;
    const bool message = !result.ok;
    if (message) progress.Clear();
    if (result.ok) {
      ++written;
      if (!o.quiet) std::printf("%s: %s\n", item.label.c_str(), item.shownPath.c_str());
    } else {
      ++failed;
      Error(Where(item) + ": " + result.error);
    }
    // Standard input is counted as it comes; a long one still earns the display.
    if (total >= kProgressFrom || done >= kProgressFrom) progress.Update(done);
  };

  FileNamer namer(o.format);
  {
    BatchRunner runner(render, jobs, report);
    ListLine line;
    while (source.Next(&line)) {
      BatchItem item;
      item.label = source.Label(line);
      item.code = std::move(line.code);
      std::string why;
      if (!line.error.empty()) {
        item.refused = line.error;
      } else if (const auto checked = Checked(item.code, o.check, &why); !checked) {
        ++invalid;
        item.refused = why;
      } else {
        item.code = *checked;
        std::string refusal;
        if (const auto choice = namer.Next(item.code, line.name, &refusal)) {
          item.format = choice->format;
          item.path = outDir / PathFromUtf8(choice->name);
          item.shownPath = PathToUtf8(item.path);
        } else {
          item.refused = "nome di file \"" + line.name + "\" rifiutato: " + refusal;
        }
      }
      runner.Add(std::move(item));
    }
    runner.Finish();
  }
  progress.Clear();

  int status = failed > 0 || invalid > 0 ? 1 : 0;
  if (const std::string why = source.ReadError(); !why.empty()) {
    Error("impossibile leggere l'elenco " + listName + " fino in fondo: " + why);
    status = 1;
  }
  if (!o.quiet || status != 0) {
    std::string summary =
        std::to_string(written) + " file scritti, " + std::to_string(failed) + " non riusciti";
    if (o.check != CheckMode::None)
      summary += ", " + std::to_string(invalid) + " codici non validi";
    std::fprintf(stderr, "%s\n", summary.c_str());
  }
  return status;
}

}  // namespace

int Main(int argc, const char* const* argv) {
  std::ios::sync_with_stdio(false);
  platform::KeepFreedMemoryForReuse();
  Options o;
  if (const std::string why = ParseOptions(argc, argv, &o); !why.empty()) {
    std::fprintf(stderr, "%s: %s (--help per l'aiuto)\n", kProgram, why.c_str());
    return 2;
  }
  if (o.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (o.version) {
    std::printf("%s %s\n", kProgram, CODICEBARRE_VERSION);
    return 0;
  }
  const ResolvedSizes sizes = ResolveSizes(o);
  if (!o.pattern) {
    if (!Drawable(sizes.render)) {
      Error("niente da disegnare (altezza oltre 30 e spessore oltre 0, per favore)");
      return 1;
    }
    if (sizes.physical && !o.quiet) std::printf("%s\n", sizes.achieved.c_str());
    if (!sizes.warning.empty()) Error(sizes.warning);
  }
  const int status =
      o.batch || o.codes.size() > 1 ? RunMany(o, sizes.render) : RunOne(o, sizes.render);
  std::fflush(stdout);
  return status;
}

}  // namespace codicebarre::cli
