#include "cli/options.h"

#include <charconv>
#include <string_view>

namespace codicebarre::cli {

const char* const kUsage =
    "uso: codicebarre-cli [opzioni] [--] CODICE...\n"
    "     codicebarre-cli [opzioni] --batch ELENCO\n"
    "\n"
    "Disegna codici EAN-13, UPC-A ed EAN-8 come l'anteprima del programma.\n"
    "ELENCO: un file (\"-\" per lo standard input) con un codice per riga, oppure\n"
    "\"codice;nome\" o \"codice,nome\"; le righe vuote sono saltate.\n"
    "\n"
    "  --height N        altezza delle barre in pixel (240)\n"
    "  --module N        spessore del modulo in pixel (6)\n"
    "  --output FILE     file del codice (uno solo)\n"
    "  --out-dir DIR     cartella per molti codici (se manca: la cartella corrente);\n"
    "                    il nome e' il codice, con un contatore se due nomi coincidono\n"
    "  --format bmp|png  formato (se manca: dall'estensione del file, altrimenti bmp)\n"
    "  --pattern         stampa lo schema dei moduli invece di disegnare\n"
    "  --jobs N          disegni in parallelo (tutti i core)\n"
    "  --verify          segnala i codici senza cifra di controllo corretta\n"
    "  --quiet           stampa solo gli errori\n"
    "  --help, --version\n"
    "  --                fine delle opzioni: il codice puo' cominciare con \"-\"\n"
    "\n"
    "Stato di uscita: 0 tutto bene, 1 codici non scritti o non validi, 2 uso errato.\n";

namespace {

bool ParseInt(std::string_view text, std::int32_t* value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

std::string ParseOptions(int argc, const char* const* argv, Options* o) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      o->codes.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != arg.npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    const std::string shown(name);
    auto flag = [&](bool* target) -> std::string {
      if (inlineValue) return shown + " non vuole un valore";
      *target = true;
      return {};
    };
    std::string_view value;
    auto needValue = [&]() -> bool {
      if (inlineValue) {
        value = *inlineValue;
        return true;
      }
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    std::string error;
    if (name == "--help" || name == "-h") {
      error = flag(&o->help);
    } else if (name == "--version") {
      error = flag(&o->version);
    } else if (name == "--pattern") {
      error = flag(&o->pattern);
    } else if (name == "--verify") {
      error = flag(&o->verify);
    } else if (name == "--quiet" || name == "-q") {
      error = flag(&o->quiet);
    } else if (name == "--height" || name == "--module" || name == "--jobs" || name == "--output" ||
               name == "--out-dir" || name == "--format" || name == "--batch") {
      if (!needValue()) return "manca il valore di " + shown;
      if (name == "--height" || name == "--module") {
        if (!ParseInt(value, name == "--height" ? &o->height : &o->module))
          return shown + " vuole un numero intero, non \"" + std::string(value) + "\"";
      } else if (name == "--jobs") {
        std::int32_t jobs = 0;
        if (!ParseInt(value, &jobs) || jobs < 1 || jobs > 1024)
          return "--jobs vuole un numero da 1 a 1024, non \"" + std::string(value) + "\"";
        o->jobs = static_cast<unsigned>(jobs);
      } else if (name == "--format") {
        if (value == "bmp" || value == "BMP") {
          o->format = ImageFormat::Bmp;
        } else if (value == "png" || value == "PNG") {
          o->format = ImageFormat::Png;
        } else {
          return "--format vuole bmp o png, non \"" + std::string(value) + "\"";
        }
      } else if (value.empty()) {
        return shown + " vuole un nome non vuoto";
      } else if (name == "--output") {
        o->output = std::string(value);
      } else if (name == "--out-dir") {
        o->outDir = std::string(value);
      } else {
        o->batch = std::string(value);
      }
    } else {
      return "opzione sconosciuta " + std::string(arg);
    }
    if (!error.empty()) return error;
  }

  if (o->help || o->version) return {};
  if (o->batch && !o->codes.empty())
    return "o --batch ELENCO o i codici sulla riga di comando, non entrambi";
  if (!o->batch && o->codes.empty()) return "manca il codice";
  if (o->output && o->outDir) return "o --output o --out-dir, non entrambi";
  if (o->output && (o->batch || o->codes.size() > 1))
    return "--output vale per un solo codice; per molti usare --out-dir";
  return {};
}

}  // namespace codicebarre::cli
