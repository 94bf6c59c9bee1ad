#include "cli/options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace codicebarre::cli {

const char* const kUsage =
    "uso: codicebarre-cli [opzioni] [--] CODICE...\n"
    "     codicebarre-cli [opzioni] --batch ELENCO\n"
    "\n"
    "Disegna codici EAN-13, UPC-A ed EAN-8. CODICE di 13 cifre: EAN-13; di 12 cifre: un\n"
    "numero UPC-A con la sua cifra di controllo, disegnato come EAN-13 con uno 0 davanti\n"
    "(con --check add invece 12 cifre sono un EAN-13 senza cifra di controllo); di 8 cifre:\n"
    "EAN-8. Oltre 8 caratteri il codice e' un EAN-13.\n"
    "ELENCO: un file (\"-\" per lo standard input) con un codice per riga, oppure\n"
    "\"codice;nome\" o \"codice,nome\"; le righe vuote sono saltate. Testo UTF-8, oppure\n"
    "UTF-16 con il segno di ordine dei byte (\"testo Unicode\" dei fogli di calcolo).\n"
    "\n"
    "Disegno:\n"
    "  --layout screen|gs1  screen: come l'anteprima del programma (predefinito);\n"
    "                    gs1: misure GS1 (margini chiari 11X/7X, EAN-8 7X/7X, barre di\n"
    "                    22,85 mm o 18,23 mm al 100 %, cifre OCR-B)\n"
    "  --height N        altezza delle barre in pixel (screen: 240, cifre comprese)\n"
    "  --height-mm MM    la stessa altezza in millimetri\n"
    "  --module N        spessore del modulo in pixel (screen: 6)\n"
    "  --x MM            spessore del modulo X in millimetri (GS1: da 0,264 a 0,660)\n"
    "  --magnification P X in percentuale di 0,330 mm (GS1: dall'80 al 200 %)\n"
    "  --dpi N           risoluzione della stampante, scritta nel file (96); X diventa\n"
    "                    un numero intero di punti a questa risoluzione\n"
    "  --reduction MM    barre piu' sottili di tanto, contro l'allargamento dell'inchiostro\n"
    "  --marks           gs1: indicatori dei margini chiari \">\" (e \"<\" per EAN-8)\n"
    "  --depth 1|8|24    bit per pixel: 1 bianco e nero, 8 grigi, 24 colori\n"
    "                    (predefiniti: BMP 24, PNG 8)\n"
    "Cifra di controllo:\n"
    "  --check none      disegna il codice come e' scritto (predefinito)\n"
    "  --check verify    rifiuta i codici senza cifra di controllo corretta o che non\n"
    "                    hanno 13, 12 o 8 cifre; il file non viene scritto\n"
    "  --check add       aggiunge la cifra di controllo a 12 cifre (EAN-13), 11 (UPC-A)\n"
    "                    e 7 (EAN-8); verifica 13 e 8 cifre\n"
    "  --verify          come --check verify\n"
    "File:\n"
    "  --output FILE     file del codice (uno solo)\n"
    "  --out-dir DIR     cartella per molti codici (se manca: la cartella corrente);\n"
    "                    il nome e' il codice, con un contatore se due nomi coincidono\n"
    "  --overwrite       con --out-dir: sostituisce i file che esistono gia'\n"
    "                    (altrimenti sono saltati e segnalati)\n"
    "  --format F        bmp, png, svg, pdf o eps (se manca: dall'estensione del\n"
    "                    file, altrimenti bmp); svg, pdf ed eps sono vettoriali\n"
    "  --text-as-text    nei file SVG le cifre come testo selezionabile invece che\n"
    "                    come contorni\n"
    "  --pattern         stampa lo schema dei moduli invece di disegnare\n"
    "  --jobs N          disegni in parallelo (tutti i core)\n"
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

// A decimal number with "." or "," (as written in Italian); no exponent, no infinity.
bool ParseDecimal(std::string_view text, double* value) {
  std::string s(text);
  for (char& c : s)
    if (c == ',') c = '.';
  if (s.empty() || s.find_first_not_of("+-.0123456789") != std::string::npos) return false;
  const auto [ptr, ec] =
      std::from_chars(s.data(), s.data() + s.size(), *value, std::chars_format::fixed);
  return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(*value);
}

using Handler = std::string (*)(std::string_view name, std::string_view value, Options* o);

std::string Positive(std::string_view name, std::string_view value, std::optional<double>* out,
                     bool zeroAllowed = false) {
  double v = 0;
  if (!ParseDecimal(value, &v))
    return std::string(name) + " vuole un numero, non \"" + std::string(value) + "\"";
  if (v < 0 || (v == 0 && !zeroAllowed))
    return std::string(name) + " vuole un numero " + (zeroAllowed ? "non negativo" : "positivo") +
           ", non " + std::string(value);
  *out = v;
  return {};
}

std::string Whole(std::string_view name, std::string_view value, std::optional<std::int32_t>* out) {
  std::int32_t v = 0;
  if (!ParseInt(value, &v))
    return std::string(name) + " vuole un numero intero, non \"" + std::string(value) + "\"";
  *out = v;
  return {};
}

std::string NonEmpty(std::string_view name, std::string_view value,
                     std::optional<std::string>* out) {
  if (value.empty()) return std::string(name) + " vuole un nome non vuoto";
  *out = std::string(value);
  return {};
}

struct ValueOption {
  std::string_view name;
  Handler apply;
};

// Options that take a value, one line each.
const ValueOption kValueOptions[] = {
    {"--height", [](auto n, auto v, Options* o) { return Whole(n, v, &o->height); }},
    {"--module", [](auto n, auto v, Options* o) { return Whole(n, v, &o->module); }},
    {"--height-mm", [](auto n, auto v, Options* o) { return Positive(n, v, &o->heightMm); }},
    {"--x", [](auto n, auto v, Options* o) { return Positive(n, v, &o->xMm); }},
    {"--magnification",
     [](auto n, auto v, Options* o) { return Positive(n, v, &o->magnification); }},
    {"--dpi", [](auto n, auto v, Options* o) { return Positive(n, v, &o->dpi); }},
    {"--reduction",
     [](auto n, auto v, Options* o) { return Positive(n, v, &o->reductionMm, true); }},
    {"--layout",
     [](auto, auto v, Options* o) -> std::string {
       if (v == "screen")
         o->layout = SymbolLayout::Screen;
       else if (v == "gs1")
         o->layout = SymbolLayout::Gs1;
       else
         return "--layout vuole screen o gs1, non \"" + std::string(v) + "\"";
       return {};
     }},
    {"--depth",
     [](auto, auto v, Options* o) -> std::string {
       if (v == "1" || v == "8" || v == "24")
         o->depth = v == "1" ? 1 : v == "8" ? 8 : 24;
       else
         return "--depth vuole 1, 8 o 24, non \"" + std::string(v) + "\"";
       return {};
     }},
    {"--check",
     [](auto, auto v, Options* o) -> std::string {
       if (v == "none")
         o->check = CheckMode::None;
       else if (v == "verify")
         o->check = CheckMode::Verify;
       else if (v == "add")
         o->check = CheckMode::Add;
       else
         return "--check vuole none, verify o add, non \"" + std::string(v) + "\"";
       return {};
     }},
    {"--jobs",
     [](auto, auto v, Options* o) -> std::string {
       std::int32_t jobs = 0;
       if (!ParseInt(v, &jobs) || jobs < 1 || jobs > 1024)
         return "--jobs vuole un numero da 1 a 1024, non \"" + std::string(v) + "\"";
       o->jobs = static_cast<unsigned>(jobs);
       return {};
     }},
    {"--format",
     [](auto, auto v, Options* o) -> std::string {
       o->format = FormatFromName("f." + std::string(v));
       if (!o->format)
         return "--format vuole bmp, png, svg, pdf o eps, non \"" + std::string(v) + "\"";
       return {};
     }},
    {"--output", [](auto n, auto v, Options* o) { return NonEmpty(n, v, &o->output); }},
    {"--out-dir", [](auto n, auto v, Options* o) { return NonEmpty(n, v, &o->outDir); }},
    {"--batch", [](auto n, auto v, Options* o) { return NonEmpty(n, v, &o->batch); }},
};

// "0,339": millimetres with three decimals and a decimal comma.
std::string Decimal(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

// Whole dots for a length in millimetres at the resolution, saturating far beyond any picture.
std::int32_t Dots(double mm, double dpi) {
  const double dots = std::nearbyint(mm * dpi / 25.4);
  return dots >= 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(dots);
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
    std::string error;
    bool verify = false;
    if (name == "--help" || name == "-h") {
      error = flag(&o->help);
    } else if (name == "--version") {
      error = flag(&o->version);
    } else if (name == "--pattern") {
      error = flag(&o->pattern);
    } else if (name == "--verify") {
      error = flag(&verify);
      if (verify) o->check = CheckMode::Verify;
    } else if (name == "--marks") {
      error = flag(&o->marks);
    } else if (name == "--text-as-text") {
      error = flag(&o->textAsText);
    } else if (name == "--quiet" || name == "-q") {
      error = flag(&o->quiet);
    } else if (name == "--overwrite") {
      error = flag(&o->overwrite);
    } else {
      const ValueOption* option = nullptr;
      for (const ValueOption& candidate : kValueOptions)
        if (candidate.name == name) option = &candidate;
      if (!option) return "opzione sconosciuta " + std::string(arg);
      std::string_view value;
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return "manca il valore di " + shown;
      }
      error = option->apply(name, value, o);
    }
    if (!error.empty()) return error;
  }

  if (o->help || o->version) return {};
  if (o->batch && !o->codes.empty())
    return "o --batch ELENCO o i codici sulla riga di comando, non entrambi";
  if (!o->batch && o->codes.empty()) return "manca il codice";
  if (o->textAsText && o->format && *o->format != ImageFormat::Svg)
    return "--text-as-text vale solo per il formato svg";
  if (o->output && o->outDir) return "o --output o --out-dir, non entrambi";
  if (o->output && (o->batch || o->codes.size() > 1))
    return "--output vale per un solo codice; per molti usare --out-dir";
  if (o->xMm && o->magnification) return "o --x o --magnification, non entrambi";
  if (o->module && (o->xMm || o->magnification))
    return std::string("o --module o ") + (o->xMm ? "--x" : "--magnification") + ", non entrambi";
  if (o->height && o->heightMm) return "o --height o --height-mm, non entrambi";
  return {};
}

ResolvedSizes ResolveSizes(const Options& o) {
  ResolvedSizes r;
  RenderOptions& ro = r.render;
  const bool gs1 = o.layout == SymbolLayout::Gs1;
  ro.layout = o.layout;
  ro.dpi = o.dpi.value_or(96);
  ro.reductionMm = o.reductionMm.value_or(0);
  ro.marks = o.marks;
  ro.depth = o.depth;
  ro.textAsText = o.textAsText;
  if (gs1 && !o.dpi)
    ro.vectorModuleMm = o.xMm             ? *o.xMm
                        : o.magnification ? kNominalModuleMm * *o.magnification / 100
                                          : kNominalModuleMm;

  const bool physicalModule = o.xMm || o.magnification;
  if (o.xMm) {
    ro.module = std::max(1, Dots(*o.xMm, ro.dpi));
  } else if (o.magnification) {
    ro.module = std::max(1, Dots(kNominalModuleMm * *o.magnification / 100, ro.dpi));
  } else if (o.module) {
    ro.module = *o.module;
  } else if (gs1) {
    ro.module = std::max(1, Dots(kNominalModuleMm, ro.dpi));
  } else {
    ro.module = 6;
  }

  if (o.heightMm) {
    ro.height = Dots(*o.heightMm, ro.dpi);
  } else if (o.height) {
    ro.height = *o.height;
  } else {
    ro.height = gs1 ? std::nullopt : std::optional<std::int32_t>(240);
  }

  r.physical = gs1 || physicalModule || o.dpi || o.heightMm || o.reductionMm;
  if (ro.module >= 1) {
    const double x = ro.module * 25.4 / ro.dpi;
    const double percent = x / kNominalModuleMm * 100;
    char dpi[32];
    std::snprintf(dpi, sizeof dpi, "%g", ro.dpi);
    std::string dpiText = dpi;
    for (char& c : dpiText)
      if (c == '.') c = ',';
    r.achieved = "X = " + Decimal(x, 3) + " mm (" + Decimal(percent, 0) + " %) a " + dpiText +
                 " dpi, " + std::to_string(ro.module) + (ro.module == 1 ? " punto" : " punti");
    // A module the user chose in pixels for the screen layout is not a print size.
    if ((gs1 || physicalModule) && (percent < 80 - 1e-9 || percent > 200 + 1e-9))
      r.warning = "attenzione: " + r.achieved +
                  " e' fuori dall'intervallo GS1 (dall'80 al 200 %, X da 0,264 a 0,660 mm)";
  }
  return r;
}

}  // namespace codicebarre::cli
