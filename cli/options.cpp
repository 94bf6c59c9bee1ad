#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

#include "cli/labels.h"
#include "engine/gs1_symbols.h"
#include "engine/picture_size.h"
#include "engine/print_size.h"
#include "engine/variable_measure.h"
#include "platform/print_queue.h"
#include "readback/printer_model.h"
#include "readback/reader.h"
#include "util/decimal.h"
#include "util/saturate.h"
#include "util/unicode.h"

namespace codicebarre::cli {

const char* const kUsage =
    "uso: codicebarre-cli [opzioni] [--] CODICE...\n"
    "     codicebarre-cli [opzioni] --batch ELENCO\n"
    "\n"
    "Disegna codici EAN-13, UPC-A, EAN-8, UPC-E, ISBN, ISSN, ISMN, ITF-14, GS1-128,\n"
    "GS1 QR Code e GS1 DataMatrix (-s). Con -s auto (predefinito) CODICE di 13\n"
    "cifre: EAN-13; di 12 cifre: un numero UPC-A con la sua cifra di controllo,\n"
    "disegnato come EAN-13 con uno 0 davanti (con --check add invece 12 cifre sono\n"
    "un EAN-13 senza cifra di controllo); di 8 cifre: EAN-8. Una componente\n"
    "aggiuntiva di 2 o 5 cifre segue \"+\" (9771234567003+05).\n"
    "Gli spazi prima e dopo il codice sono tolti.\n"
    "Senza --output ogni codice va in CODICE.bmp nella cartella di --out-dir (se\n"
    "manca: quella corrente).\n"
    "\n"
    "Che cosa fare\n"
    "  --pattern             stampa solo lo schema dei moduli, una riga per codice:\n"
    "                        non disegna e non scrive file (niente --output né\n"
    "                        --out-dir)\n"
    "  --dry-run             disegna e riferisce senza scrivere alcun file\n"
    "\n"
    "Dove vanno i disegni\n"
    "  -o, --output FILE     file del codice (uno solo), sostituito se esiste; \"-\"\n"
    "                        manda il disegno allo standard output (non a un\n"
    "                        terminale) e i messaggi allo standard error\n"
    "  -d, --out-dir DIR     cartella dei file che nomina il programma: il nome è il\n"
    "                        codice (o la colonna del nome), con un contatore se due\n"
    "                        nomi coincidono\n"
    "  --overwrite           sostituisce i file che esistono già nella cartella\n"
    "                        (altrimenti sono saltati e segnalati)\n"
    "  -f, --format F        bmp, png, svg, pdf o eps (se manca: dall'estensione del\n"
    "                        file, altrimenti bmp); svg, pdf ed eps sono vettoriali;\n"
    "                        zpl, tspl o epl per le etichette\n"
    "  --text-as-text        nei file SVG le cifre come testo selezionabile, non come\n"
    "                        contorni\n"
    "  --depth 1|8|24        bit per pixel: 1 bianco e nero, 8 grigi, 24 colori (se\n"
    "                        manca: BMP 24, PNG 8)\n"
    "\n"
    "Disegno\n"
    "  -s, --symbology TIPO  auto, ean-13, ean-8, upc-a, upc-e, isbn, issn, ismn,\n"
    "                        variable-measure, itf-14, gs1-128, gs1-qr,\n"
    "                        gs1-datamatrix, datamatrix-dl, databar,\n"
    "                        databar-truncated, databar-stacked o\n"
    "                        databar-stacked-omni (trattini\n"
    "                        facoltativi); upc-e da 8 cifre o da un UPC-A che si\n"
    "                        comprime; isbn da 978/979 o da un ISBN-10\n"
    "                        (88-06-23570-2, 080442957X); issn come \"1234-5679 00+05\" (variante\n"
    "                        dopo uno spazio, numero dopo \"+\"); ismn da 979-0;\n"
    "                        itf-14 da un GTIN-13 (13 cifre, con l'indicatore 0\n"
    "                        davanti) o un GTIN-14 (14 cifre); gs1-128, gs1-qr\n"
    "                        (GS1 Digital Link) e gs1-datamatrix da una stringa GS1\n"
    "                        come \"(01)05901234123457(17)271231(10)L1\" (o con [ ],\n"
    "                        o senza parentesi con ^ o <GS> per FNC1), da un\n"
    "                        indirizzo GS1 Digital Link (https://…/01/…/10/…?17=…)\n"
    "                        o da un GTIN di 8, 12, 13 o 14 cifre; databar e le sue\n"
    "                        forme da un GTIN-13 o GTIN-14;\n"
    "                        variable-measure (peso variabile: EAN-13 di prefisso\n"
    "                        2 per i banchi e le bilance) dall'articolo e dal\n"
    "                        prezzo (\"123456 12,34\"), dal peso (\"123456 0,750\n"
    "                        kg\") o dalle 13 cifre;\n"
    "                        datamatrix-dl: l'indirizzo GS1 Digital Link in un\n"
    "                        DataMatrix senza FNC1 (come gs1-datamatrix --content dl)\n"
    "  --item N              variable-measure: il codice dell'articolo, con\n"
    "  --price P               il prezzo in euro (12,34) o\n"
    "  --weight KG             il peso in chilogrammi (0,750)\n"
    "  --vm-layout NOME      variable-measure: la suddivisione delle cifre, italia\n"
    "                        (predefinita: 2, articolo di 6 cifre, prezzo di 5 in\n"
    "                        centesimi), gs1-4 o gs1-5 (prefisso 20-29, articolo,\n"
    "                        cifra di verifica del prezzo, prezzo di 4 o 5 cifre);\n"
    "                        i prefissi 20-29 li definisce ogni negozio: è un\n"
    "                        modello, non una regola\n"
    "  --resolver URL        gs1-qr, gs1-datamatrix --content dl: indirizzo del\n"
    "                        risolutore GS1 Digital Link (https://id.gs1.org; un\n"
    "                        indirizzo scritto come dato tiene il suo)\n"
    "  --new-gtins PREFISSO  stampa i --count N GTIN-13 più bassi del prefisso\n"
    "                        aziendale GS1 (da 7 a 12 cifre) non ancora usati, con la\n"
    "                        cifra di controllo; --used FILE: i numeri già dati, uno\n"
    "                        per riga (GTIN-13 o numero di articolo)\n"
    "  --content dl|ai       gs1-datamatrix: ai la stringa GS1 con FNC1 in testa\n"
    "                        (predefinito), dl l'indirizzo GS1 Digital Link senza\n"
    "                        FNC1 (come gs1-qr, che porta solo quello)\n"
    "  --indicator N         itf-14 e simboli GS1: GTIN-14 con l'indicatore N (0-9)\n"
    "                        davanti alle 12 cifre di un GTIN-13 (dato con o senza\n"
    "                        cifra di controllo) e una nuova cifra di controllo\n"
    "  --bearer frame|bars|none\n"
    "                        itf-14: barre di protezione a cornice (predefinito),\n"
    "                        sopra e sotto, o nessuna\n"
    "  --wide-ratio R        itf-14: rapporto fra barre larghe e strette, da 2,25 a\n"
    "                        3 (2,5)\n"
    "  --layout screen|gs1   screen: come l'anteprima del programma (predefinito);\n"
    "                        gs1: misure GS1 (margini chiari 11X/7X, EAN-8 7X/7X,\n"
    "                        barre di 22,85 mm o 18,23 mm al 100 %, cifre OCR-B)\n"
    "  --height N            altezza delle barre in pixel (screen: 240, cifre\n"
    "                        comprese, più di 30)\n"
    "  --height-mm MM        la stessa altezza in millimetri\n"
    "  --module N            spessore del modulo in pixel, almeno 1 (screen: 6)\n"
    "  --x MM                spessore del modulo X in millimetri (GS1: da 0,264 a\n"
    "                        0,660; itf-14 da 0,495 a 1,016; gs1-128 da 0,250 a\n"
    "                        1,016; gs1-qr e gs1-datamatrix da 0,396 a 0,990)\n"
    "  --magnification P     X in percentuale di 0,330 mm (GS1: dall'80 al 200 %;\n"
    "                        itf-14 di 1,016 mm, gs1-128 di 0,495, 2D di 0,495)\n"
    "  --dpi N               risoluzione della stampante, scritta nel file (96); X\n"
    "                        diventa un numero intero di punti a questa risoluzione\n"
    "  --reduction MM        barre più sottili di tanto, contro l'allargamento\n"
    "                        dell'inchiostro\n"
    "  --marks               gs1: indicatori dei margini chiari \">\" (e \"<\" per EAN-8)\n"
    "\n"
    "Etichette (fogli e rotoli, in millimetri)\n"
    "  Le etichette vanno in un PDF (predefinito), in pagine PNG o BMP a --dpi (300;\n"
    "  1 bit) o, con -f zpl e --dpi 203, 300 o 600 (8, 12 o 24 punti per mm), in ZPL\n"
    "  per stampanti termiche; con -o - | lp si stampa. Senza -o: etichette.pdf (o\n"
    "  .zpl) in --out-dir.\n"
    "  --sheet NOME          pagine di un foglio di etichette (--list-sheets per i\n"
    "                        nomi, \"3x8-70x37\", \"Avery L7160\" o il solo codice\n"
    "                        del prodotto se una sola marca lo ha): il codice in\n"
    "                        misure GS1, X il più grande tra l'80 e il 200 % che sta\n"
    "                        nell'etichetta (o --x, --magnification), sui punti di\n"
    "                        --dpi se c'è\n"
    "  --sheet custom        un foglio qualsiasi: --page A4|A5|Letter|LxA, --grid\n"
    "                        CxR, --label LxA, --margins SINISTRO,ALTO, --gap O,V\n"
    "  --label LxA           senza --sheet: etichette su rotolo, una per pagina\n"
    "  --list-sheets [TESTO] l'elenco dei fogli con le misure, di TESTO se c'è (marca,\n"
    "                        codice o misura: \"Zweckform\", \"L7160\", \"70x37\"): i\n"
    "                        fogli per marca vengono dai modelli di glabels\n"
    "                        (glabels-data), dai nostri e da --sheets-dir\n"
    "  --sheets-dir CARTELLA altri modelli di fogli, file XML come quelli di glabels\n"
    "  --text-columns C[,C]  colonne dell'elenco con le righe di testo sotto il\n"
    "                        codice (nome, prezzo): numeri o titoli (\"nome,prezzo\")\n"
    "  --start N             prima etichetta libera del primo foglio (da 1)\n"
    "  --copies N            copie di ogni etichetta (zpl, tspl, epl: le stampa la\n"
    "                        stampante)\n"
    "  -f zpl|tspl|epl       il linguaggio della stampante di etichette (Zebra, TSC,\n"
    "                        Eltron), con --dpi 203, 300 o 600\n"
    "  --zpl-compress C      z64 (predefinito), rle per i firmware senza Z64, none\n"
    "  --darkness N          scurezza: zpl 0-30, tspl ed epl 0-15 (altrimenti quella\n"
    "                        della stampante)\n"
    "  --speed N             velocità in pollici al secondo (epl: il codice 1-6)\n"
    "  --media M             gap (predefinito), mark (tacca nera) o continuous\n"
    "  --printer CODA        manda le etichette alla coda di stampa così come sono\n"
    "                        (lp -d CODA -o raw), con la misura dell'etichetta\n"
    "  --with-qr             accanto al codice il suo QR Code GS1 Digital Link (X\n"
    "                        0,495 mm, --resolver per un altro risolutore)\n"
    "  --design FILE|NOME    il modello dell'etichetta: un file .etichetta (campi con\n"
    "                        le colonne dell'elenco per titolo o numero) o standard,\n"
    "                        simbolo, ean-qr, logistica (A6: --label 105x148, la\n"
    "                        stringa GS1 con l'SSCC, -s gs1-datamatrix)\n"
    "  --counter N[,PASSO]   il primo numero (e il passo) del contatore del modello\n"
    "\n"
    "Cifra di controllo\n"
    "  --check warn          rifiuta (file non scritto) ciò che non è un numero di\n"
    "                        13, 12 o 8 cifre; una cifra di controllo errata è\n"
    "                        disegnata come è scritta, con un avviso (predefinito)\n"
    "  --check none          disegna qualsiasi testo come lo codifica il programma:\n"
    "                        oltre 8 caratteri un EAN-13, i caratteri che non sono\n"
    "                        cifre valgono 0\n"
    "  --check verify        rifiuta i codici senza cifra di controllo corretta o che\n"
    "                        non hanno 13, 12 o 8 cifre; il file non viene scritto\n"
    "  --check add           aggiunge la cifra di controllo a 12 cifre (EAN-13), 11\n"
    "                        (UPC-A) e 7 (EAN-8); verifica 13 e 8 cifre\n"
    "  --verify              come --check verify\n"
    "\n"
    "Lettura di controllo\n"
    "  --scan                rilegge ogni disegno con un lettore di codici prima di\n"
    "                        scriverlo: se non si legge come il suo numero, il file\n"
    "                        non viene scritto (i file vettoriali sono letti come li\n"
    "                        stampa una stampante a --dpi, se manca a 300 dpi); con\n"
    "                        --sheet e --label un'etichetta che non si legge resta\n"
    "                        vuota\n"
    "  --scan=warn           lo scrive comunque e avverte\n"
    "  --report FILE.csv     una riga per codice: X, punti per modulo, margini,\n"
    "                        altezza, riduzione, lettura, prove di robustezza, esito\n"
    "                        (non è un grado di qualità di stampa ISO/IEC 15416)\n"
#if !CODICEBARRE_HAVE_READER
    "                        (questa versione non rilegge i disegni)\n"
#endif
    "  --grade               per ogni file il grado ISO/IEC 15416 previsto una volta\n"
    "                        stampato (\"3,5/06/670\", A-F) e ciò che lo limita;\n"
    "                        colonne in --report; non richiede il lettore\n"
    "  --grade-min G         non scrive il file se il grado previsto è sotto G\n"
    "                        (GS1: 1,5); con --sheet e --label l'etichetta resta vuota\n"
    "  --printer-model P     il modello di stampante del grado: termico-203,\n"
    "                        termico-300, laser-600, getto-comune, getto-patinata\n"
    "                        (predefinito: termica ai punti di --dpi)\n"
    "  --print-gain MM       quanto la stampante allarga ogni barra (negativo: la\n"
    "                        assottiglia); --reduction lo compensa\n"
    "\n"
    "Elenco\n"
    "  -b, --batch ELENCO    un file (\"-\": standard input) come lo salva un foglio\n"
    "                        di calcolo: una riga per codice (a capo LF, CRLF o\n"
    "                        CR), colonne separate da \";\", tab o \",\", tra\n"
    "                        virgolette i campi con il separatore; la prima colonna\n"
    "                        è il codice, la seconda (se c'è) il nome del file;\n"
    "                        o una cartella di lavoro XLSX o ODS (--worksheet)\n"
    "  --separator ;|,|tab   il separatore (se manca: il primo tra \";\", tab e \",\"\n"
    "                        che compare fuori dalle virgolette nella prima riga)\n"
    "  --columns C[,N]       colonna del codice e, se serve, del nome: numeri da 1 o\n"
    "                        titoli dell'intestazione (\"3,1\", \"EAN,Descrizione\")\n"
    "  --symbology-column C  colonna del tipo di ogni riga (ean-13, upc-e, isbn...;\n"
    "                        vuota: quello di -s), numero o titolo\n"
    "  --addon-column C      colonna della componente aggiuntiva (2 o 5 cifre),\n"
    "                        disegnata come dopo \"+\"\n"
    "  --header yes|no       la prima riga è un'intestazione da saltare (se manca:\n"
    "                        quando la sua colonna del codice non ha cifre)\n"
    "  --encoding E          utf-8, windows-1252 o utf-16 (se manca: UTF-16 con il\n"
    "                        segno BOM, UTF-8 se lo è, altrimenti Windows-1252)\n"
    "  --worksheet NOME|N    il foglio di una cartella di lavoro XLSX o ODS, per nome o\n"
    "                        numero da 1 (se manca: il primo foglio visibile)\n"
    "  -j, --jobs N          disegni in parallelo (se manca: tutti i core)\n"
    "  --memory MB           memoria per i disegni in corso, in megabyte (se manca:\n"
    "                        metà di quella libera); con disegni grandi ne fa meno\n"
    "                        insieme di --jobs\n"
    "\n"
    "Altro\n"
    "  -q, --quiet           stampa solo gli errori\n"
    "  -h, --help            questo aiuto\n"
    "  --version             la versione del programma\n"
    "  --                    fine delle opzioni: il codice può cominciare con \"-\"\n"
    "\n"
    "I valori non badano a maiuscole e minuscole (--format PNG, --header SI); i\n"
    "numeri hanno la virgola o il punto come decimale (--x 0,33 o 0.33), mai un\n"
    "separatore delle migliaia (1.290,5 è rifiutato).\n"
    "Stato di uscita: 0 tutto bene, 1 codici non scritti o non validi, 2 uso errato.\n";

namespace {

bool ParseInt(std::string_view text, std::int32_t* value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return !text.empty() && ec == std::errc() && ptr == end;
}

// A decimal number with "." or "," (as written in Italian); no exponent, no infinity. *why: the
// refusal of two marks ("1.290,00"), or empty.
bool ParseDecimal(std::string_view text, double* value, std::string* why = nullptr) {
  const std::optional<double> read = ReadDecimal(text, why);
  if (read) *value = *read;
  return read.has_value();
}

std::string Quoted(std::string_view value) {
  return "\"" + std::string(value) + "\"";
}

// One option: its names, whether it takes a value, and what it sets. Set returns the reason
// the value is refused, or success.
struct OptionDef {
  std::string_view name;  // "--height"
  char letter;            // 'o' for "-o"; 0 for none
  bool value;
  Error (*set)(Options& o, std::string_view value);
  // A value only after "=" ("--scan=warn"), so that the argument after the option stays a code.
  bool inlineValueOnly = false;
};

Error NoReader(std::string_view option) {
  return Error(std::string(option) + ": " + readback::WhyNoReader());
}

Error SetName(std::optional<std::string>* target, std::string_view name, std::string_view value) {
  if (value.empty()) return Error(std::string(name) + " vuole un nome non vuoto");
  *target = std::string(value);
  return {};
}

Error SetWhole(std::optional<std::int32_t>* target, std::string_view name, std::string_view value) {
  std::int32_t v = 0;
  if (!ParseInt(value, &v))
    return Error(std::string(name) + " vuole un numero intero, non " + Quoted(value));
  *target = v;
  return {};
}

// Millimetres, percent and dpi: no picture has a size of zero or less (a reduction may be 0).
Error SetPositive(std::optional<double>* target, std::string_view name, std::string_view value,
                  bool zeroAllowed = false) {
  double v = 0;
  if (std::string why; !ParseDecimal(value, &v, &why))
    return Error(std::string(name) +
                 (why.empty() ? " vuole un numero, non " + Quoted(value) : ": " + why));
  if (v < 0 || (v == 0 && !zeroAllowed))
    return Error(std::string(name) + " vuole un numero " +
                 (zeroAllowed ? "non negativo" : "positivo") + ", non " + std::string(value));
  *target = v;
  return {};
}

template <bool Options::*member>
Error SetFlag(Options& o, std::string_view) {
  o.*member = true;
  return {};
}

const OptionDef kOptionTable[] = {
    {"--help", 'h', false, SetFlag<&Options::help>},
    {"--version", 0, false, SetFlag<&Options::version>},
    {"--pattern", 0, false, SetFlag<&Options::pattern>},
    {"--dry-run", 0, false, SetFlag<&Options::dryRun>},
    {"--quiet", 'q', false, SetFlag<&Options::quiet>},
    {"--overwrite", 0, false, SetFlag<&Options::overwrite>},
    {"--marks", 0, false, SetFlag<&Options::marks>},
    {"--with-qr", 0, false, SetFlag<&Options::withQr>},
    {"--design", 0, true,
     [](Options& o, std::string_view v) -> Error {
       if (v.empty()) return Error("--design vuole un file .etichetta o il nome di un modello");
       o.design = std::string(v);
       return {};
     }},
    {"--counter", 0, true,
     [](Options& o, std::string_view v) -> Error {
       const std::size_t comma = v.find(',');
       long long start = 0, step = 1;
       auto whole = [](std::string_view t, long long* out) {
         if (t.empty() || t.size() > 15) return false;
         std::size_t i = t[0] == '-' ? 1 : 0;
         if (i == t.size()) return false;
         for (std::size_t k = i; k < t.size(); ++k)
           if (t[k] < '0' || t[k] > '9') return false;
         *out = std::stoll(std::string(t));
         return true;
       };
       if (!whole(v.substr(0, comma), &start) ||
           (comma != std::string_view::npos && !whole(v.substr(comma + 1), &step)))
         return Error("--counter vuole il primo numero e, se serve, il passo: \"1\", \"1000,10\", non \"" +
                      std::string(v) + "\"");
       if (step == 0) return Error("--counter: il passo è 0, ogni etichetta avrebbe lo stesso numero");
       o.counter = std::pair{start, step};
       return {};
     }},
    {"--text-as-text", 0, false, SetFlag<&Options::textAsText>},
    {"--verify", 0, false,
     [](Options& o, std::string_view) {
       o.check = CheckMode::Verify;
       return Error();
     }},
    {"--check", 0, true,
     [](Options& o, std::string_view v) {
       const std::string lower = AsciiLower(v);
       if (lower == "warn") {
         o.check = CheckMode::Warn;
       } else if (lower == "none") {
         o.check = CheckMode::None;
       } else if (lower == "verify") {
         o.check = CheckMode::Verify;
       } else if (lower == "add") {
         o.check = CheckMode::Add;
       } else {
         return Error("--check vuole warn, none, verify o add, non " + Quoted(v));
       }
       return Error();
     }},
    {"--scan", 0, false,
     [](Options& o, std::string_view v) {
       if (!readback::ReaderAvailable()) return NoReader("--scan");
       const std::string lower = AsciiLower(v);
       if (lower.empty()) {
         o.scan = ScanMode::Refuse;
       } else if (lower == "warn") {
         o.scan = ScanMode::Warn;
       } else {
         return Error("--scan vuole =warn o nessun valore, non " + Quoted(v));
       }
       return Error();
     },
     true},
    {"--report", 0, true,
     [](Options& o, std::string_view v) {
       if (!readback::ReaderAvailable()) return NoReader("--report");
       return SetName(&o.report, "--report", v);
     }},
    {"--grade", 0, false, SetFlag<&Options::grade>},
    {"--grade-min", 0, true,
     [](Options& o, std::string_view v) {
       double g = 0;
       if (!ParseDecimal(v, &g) || g < 0 || g > 4)
         return Error("--grade-min vuole un grado da 0 a 4 (1,5 per GS1), non " + Quoted(v));
       o.gradeMin = g;
       return Error();
     }},
    {"--printer-model", 0, true,
     [](Options& o, std::string_view v) {
       if (!readback::FindPrinterPreset(v))
         return Error("--printer-model vuole " + readback::PrinterPresetChoices() + ", non " +
                      Quoted(v));
       o.printerModel = std::string(v);
       return Error();
     }},
    {"--print-gain", 0, true,
     [](Options& o, std::string_view v) {
       double g = 0;
       if (!ParseDecimal(v, &g) || std::abs(g) > 1)
         return Error(
             "--print-gain vuole millimetri da -1 a 1 (quanto la stampante allarga "
             "ogni barra; negativo se la assottiglia), non " +
             Quoted(v));
       o.printGainMm = g;
       return Error();
     }},
    {"--symbology", 's', true,
     [](Options& o, std::string_view v) {
       if (ParseSymbologyChoice(v, &o.symbology)) return Error();
       return Error("--symbology vuole " + SymbologyChoices() + ", non " + Quoted(v));
     }},
    {"--resolver", 0, true,
     [](Options& o, std::string_view v) {
       o.resolver = std::string(v);
       return Error();
     }},
    {"--new-gtins", 0, true,
     [](Options& o, std::string_view v) { return SetName(&o.newGtins, "--new-gtins", v); }},
    {"--count", 0, true,
     [](Options& o, std::string_view v) { return SetWhole(&o.count, "--count", v); }},
    {"--used", 0, true, [](Options& o, std::string_view v) { return SetName(&o.used, "--used", v); }},
    {"--content", 0, true,
     [](Options& o, std::string_view v) {
       if (v == "dl") {
         o.content = Gs1Content2D::DigitalLink;
       } else if (v == "ai") {
         o.content = Gs1Content2D::ElementString;
       } else {
         return Error("--content vuole dl (GS1 Digital Link) o ai (stringa GS1), non " + Quoted(v));
       }
       return Error();
     }},
    {"--item", 0, true,
     [](Options& o, std::string_view v) { return SetName(&o.item, "--item", v); }},
    {"--price", 0, true,
     [](Options& o, std::string_view v) { return SetName(&o.price, "--price", v); }},
    {"--weight", 0, true,
     [](Options& o, std::string_view v) { return SetName(&o.weight, "--weight", v); }},
    {"--vm-layout", 0, true,
     [](Options& o, std::string_view v) {
       const gs1::VmLayout* layout = gs1::VmLayoutNamed(AsciiLower(v));
       if (!layout) {
         std::string names;
         for (const gs1::VmLayout& l : gs1::VmLayouts())
           names += (names.empty() ? "" : ", ") + std::string(l.Name);
         return Error("--vm-layout vuole " + names + ", non " + Quoted(v));
       }
       o.vmLayout = std::string(layout->Name);
       gs1::UseVmLayout(*layout);
       return Error();
     }},
    {"--bearer", 0, true,
     [](Options& o, std::string_view v) {
       const std::string lower = AsciiLower(v);
       if (lower == "frame") {
         o.bearer = ItfBearer::Frame;
       } else if (lower == "bars") {
         o.bearer = ItfBearer::TopBottom;
       } else if (lower == "none") {
         o.bearer = ItfBearer::None;
       } else {
         return Error("--bearer vuole frame, bars o none, non " + Quoted(v));
       }
       return Error();
     }},
    {"--indicator", 0, true,
     [](Options& o, std::string_view v) {
       if (v.size() != 1 || v[0] < '0' || v[0] > '9')
         return Error("--indicator vuole una cifra da 0 a 9, non " + Quoted(v));
       o.indicator = v[0] - '0';
       return Error();
     }},
    {"--wide-ratio", 0, true,
     [](Options& o, std::string_view v) {
       double ratio = 0;
       std::string why;
       const bool read = ParseDecimal(v, &ratio, &why);
       if (!why.empty()) return Error("--wide-ratio: " + why);
       if (!read || !(ratio >= kItfMinRatio && ratio <= kItfMaxRatio))
         return Error("--wide-ratio vuole un numero da 2,25 a 3, non " + Quoted(v));
       o.wideRatio = ratio;
       return Error();
     }},
    {"--layout", 0, true,
     [](Options& o, std::string_view v) {
       const std::string lower = AsciiLower(v);
       if (lower == "screen") {
         o.layout = SymbolLayout::Screen;
       } else if (lower == "gs1") {
         o.layout = SymbolLayout::Gs1;
       } else {
         return Error("--layout vuole screen o gs1, non " + Quoted(v));
       }
       return Error();
     }},
    {"--height", 0, true,
     [](Options& o, std::string_view v) { return SetWhole(&o.height, "--height", v); }},
    {"--module", 0, true,
     [](Options& o, std::string_view v) {
       o.moduleTyped = "--module " + std::string(v);
       return SetWhole(&o.module, "--module", v);
     }},
    {"--height-mm", 0, true,
     [](Options& o, std::string_view v) { return SetPositive(&o.heightMm, "--height-mm", v); }},
    {"--x", 0, true,
     [](Options& o, std::string_view v) {
       o.moduleTyped = "--x " + std::string(v);
       return SetPositive(&o.xMm, "--x", v);
     }},
    {"--magnification", 0, true,
     [](Options& o, std::string_view v) {
       o.moduleTyped = "--magnification " + std::string(v);
       return SetPositive(&o.magnification, "--magnification", v);
     }},
    {"--dpi", 0, true,
     [](Options& o, std::string_view v) { return SetPositive(&o.dpi, "--dpi", v); }},
    {"--reduction", 0, true,
     [](Options& o, std::string_view v) {
       return SetPositive(&o.reductionMm, "--reduction", v, true);
     }},
    {"--depth", 0, true,
     [](Options& o, std::string_view v) {
       if (v == "1" || v == "8" || v == "24") {
         o.depth = v == "1" ? 1 : v == "8" ? 8 : 24;
         return Error();
       }
       return Error("--depth vuole 1, 8 o 24, non " + Quoted(v));
     }},
    {"--jobs", 'j', true,
     [](Options& o, std::string_view v) {
       std::int32_t jobs = 0;
       if (!ParseInt(v, &jobs) || jobs < 1 || jobs > 1024)
         return Error("--jobs vuole un numero da 1 a 1024, non " + Quoted(v));
       o.jobs = static_cast<unsigned>(jobs);
       return Error();
     }},
    {"--memory", 0, true,
     [](Options& o, std::string_view v) {
       std::int32_t mb = 0;
       if (!ParseInt(v, &mb) || mb < 1 || mb > 16 * 1024 * 1024)
         return Error("--memory vuole i megabyte, da 1 a 16777216, non " + Quoted(v));
       o.memoryMb = static_cast<unsigned>(mb);
       return Error();
     }},
    {"--format", 'f', true,
     [](Options& o, std::string_view v) {
       // A label printer's language is written for labels only: its dots are the printer's.
       const std::optional<LabelLanguage> language = LabelLanguageFromName(v);
       o.zpl = language.has_value();
       o.format.reset();
       if (language) {
         o.labelLanguage = *language;
         return Error();
       }
       o.format = KindFromName(v);
       if (!o.format)
         return Error("--format vuole " + KindNames(", ") + " o zpl, tspl, epl (etichette), non " +
                      Quoted(v));
       return Error();
     }},
    {"--zpl-compress", 0, true,
     [](Options& o, std::string_view v) {
       const std::string c = AsciiLower(v);
       if (c == "z64")
         o.zplCompress = ZplCompression::Z64;
       else if (c == "rle")
         o.zplCompress = ZplCompression::Rle;
       else if (c == "none")
         o.zplCompress = ZplCompression::None;
       else
         return Error("--zpl-compress vuole z64, rle o none, non " + Quoted(v));
       o.labelJobOptions = true;
       return Error();
     }},
    {"--darkness", 0, true,
     [](Options& o, std::string_view v) {
       std::int32_t n = 0;
       if (!ParseInt(v, &n) || n < 0 || n > 30)
         return Error("--darkness vuole un numero da 0 a 30 (zpl; tspl ed epl fino a 15), non " +
                      Quoted(v));
       o.darkness = n;
       o.labelJobOptions = true;
       return Error();
     }},
    {"--speed", 0, true,
     [](Options& o, std::string_view v) {
       std::int32_t n = 0;
       if (!ParseInt(v, &n) || n < kLeastSpeed || n > 18)
         return Error(
             "--speed vuole i pollici al secondo, da 1 a 14 (zpl; tspl fino a 18; epl il "
             "codice del modello, da 1 a 6), non " +
             Quoted(v));
       o.speed = n;
       o.labelJobOptions = true;
       return Error();
     }},
    {"--media", 0, true,
     [](Options& o, std::string_view v) {
       const std::string m = AsciiLower(v);
       if (m == "gap")
         o.media = MediaTracking::Gap;
       else if (m == "mark")
         o.media = MediaTracking::Mark;
       else if (m == "continuous")
         o.media = MediaTracking::Continuous;
       else
         return Error("--media vuole gap, mark o continuous, non " + Quoted(v));
       o.labelJobOptions = true;
       return Error();
     }},
    {"--printer", 0, true,
     [](Options& o, std::string_view v) {
       if (!platform::IsQueueName(v))
         return Error("--printer vuole il nome di una coda di stampa (" +
                      std::string(platform::kQueueNameRule) + "), non " + Quoted(v));
       o.printer = std::string(v);
       return Error();
     }},
    {"--output", 'o', true,
     [](Options& o, std::string_view v) { return SetName(&o.output, "--output", v); }},
    {"--out-dir", 'd', true,
     [](Options& o, std::string_view v) { return SetName(&o.outDir, "--out-dir", v); }},
    {"--batch", 'b', true,
     [](Options& o, std::string_view v) { return SetName(&o.batch, "--batch", v); }},
    {"--separator", 0, true,
     [](Options& o, std::string_view v) { return ParseListSeparator(v, &o.list.separator); }},
    {"--columns", 0, true,
     [](Options& o, std::string_view v) { return ParseListColumns(v, &o.list); }},
    {"--text-columns", 0, true,
     [](Options& o, std::string_view v) { return ParseTextColumns(v, &o.list); }},
    {"--symbology-column", 0, true,
     [](Options& o, std::string_view v) {
       return ParseOneColumn("--symbology-column", v, &o.list.kind);
     }},
    {"--addon-column", 0, true,
     [](Options& o, std::string_view v) {
       return ParseOneColumn("--addon-column", v, &o.list.addOn);
     }},
    {"--list-sheets", 0, false, SetFlag<&Options::listSheets>},
    {"--sheets-dir", 0, true,
     [](Options& o, std::string_view v) -> Error {
       if (v.empty()) return Error("--sheets-dir vuole una cartella");
       o.sheetsDirs.emplace_back(v);
       return {};
     }},
    {"--sheet", 0, true,
     [](Options& o, std::string_view v) { return SetName(&o.sheet, "--sheet", v); }},
    {"--page", 0, true,
     [](Options& o, std::string_view v) {
       std::pair<double, double> page;
       if (Error e = ParsePage(v, &page)) return e;
       o.page = page;
       return Error();
     }},
    {"--grid", 0, true,
     [](Options& o, std::string_view v) {
       std::pair<int, int> grid;
       if (Error e = ParseGrid(v, &grid)) return e;
       o.grid = grid;
       return Error();
     }},
    {"--label", 0, true,
     [](Options& o, std::string_view v) {
       std::pair<double, double> size;
       if (Error e = ParseMmPair("--label", v, 'x', &size)) return e;
       o.label = size;
       return Error();
     }},
    {"--margins", 0, true,
     [](Options& o, std::string_view v) {
       std::pair<double, double> m;
       if (Error e = ParseMmPair("--margins", v, ',', &m)) return e;
       o.margins = m;
       return Error();
     }},
    {"--gap", 0, true,
     [](Options& o, std::string_view v) {
       std::pair<double, double> g;
       if (Error e = ParseMmPair("--gap", v, ',', &g)) return e;
       o.gap = g;
       return Error();
     }},
    {"--start", 0, true,
     [](Options& o, std::string_view v) {
       std::int32_t n = 0;
       if (!ParseInt(v, &n) || n < 1 || n > 10000)
         return Error("--start vuole un numero da 1 (la prima etichetta), non " + Quoted(v));
       o.start = n;
       return Error();
     }},
    {"--copies", 0, true,
     [](Options& o, std::string_view v) {
       std::int32_t n = 0;
       if (!ParseInt(v, &n) || n < 1 || n > 10000)
         return Error("--copies vuole un numero da 1 a 10000, non " + Quoted(v));
       o.copies = n;
       return Error();
     }},
    {"--header", 0, true,
     [](Options& o, std::string_view v) { return ParseListHeader(v, &o.list.header); }},
    {"--encoding", 0, true,
     [](Options& o, std::string_view v) { return ParseListEncoding(v, &o.encoding); }},
    {"--worksheet", 0, true,
     [](Options& o, std::string_view v) {
       if (v.empty()) return Error("--worksheet vuole il nome o il numero di un foglio");
       o.worksheet = std::string(v);
       return Error();
     }},
};

const OptionDef* Find(std::string_view arg) {
  for (const OptionDef& def : kOptionTable) {
    if (def.name == arg) return &def;
    if (def.letter && arg.size() == 2 && arg[0] == '-' && arg[1] == def.letter) return &def;
  }
  return nullptr;
}

// "0,339": millimetres with three decimals and a decimal comma.
std::string Decimal(double v, int decimals) {
  return DecimalComma(v, decimals);
}

// A resolution as the reports give it: "300", "203,5".
std::string DpiText(double dpi) {
  return GeneralDecimal(dpi);
}

// Whole dots for a length in millimetres at the resolution, saturating far beyond any picture.
std::int32_t Dots(double mm, double dpi) {
  return DotsOf(mm, dpi);
}

// The run writes only vector files of the gs1 layout without --dpi: drawn in millimetres, no dots.
bool OnlyExactVectorFiles(const Options& o) {
  const std::optional<FileKind> format = o.OutputFormat();
  return o.layout == SymbolLayout::Gs1 && !o.dpi && format && IsVector(*format);
}

// The sizes the options ask for, as the engine turns them into a symbol's settings (the preview's
// "Stampa GS1" asks through the same rule).
PrintSizes SizesOf(const Options& o) {
  PrintSizes p;
  p.Layout = o.layout;
  p.Chosen = o.symbology;
  p.XMm = o.xMm;
  p.Magnification = o.magnification;
  p.ModuleDots = o.module;
  p.Dpi = o.dpi;
  p.HeightMm = o.heightMm;
  p.Height = o.height;
  p.ReductionMm = o.reductionMm;
  p.Marks = o.marks;
  p.OnlyExactVectorFiles = OnlyExactVectorFiles(o);
  return p;
}

// GS1's range for X of the chosen kind: for EAN/UPC 80 to 200 % of the nominal 0.330 mm; the
// carton and 2D symbols have their own, and a magnification is of their own nominal X.
ModuleRange RangeOf(const Options& o) {
  return codicebarre::RangeOf(SizesOf(o));
}

// The X asked in millimetres, by --x or --magnification, or the nominal X of the gs1 layout;
// nothing when the module is given in pixels (or left to the screen layout's default).
std::optional<double> AskedXMm(const Options& o) {
  return codicebarre::AskedXMm(SizesOf(o));
}

// The module in whole dots as the options ask for it, or why it cannot be drawn.
struct ModuleChoice {
  std::int32_t dots = kDefaultModuleWidth;
  Error refusal;
};
ModuleChoice ChooseModule(const Options& o) {
  if (const std::optional<std::int32_t> dots = ModuleDotsOf(SizesOf(o))) return {*dots, {}};
  const double dpi = o.dpi.value_or(kScreenDpi);
  const double x = AskedXMm(o).value_or(0);
  const std::string asked = o.magnification ? "--magnification " + Decimal(*o.magnification, 0) +
                                                  " (X = " + Decimal(x, 4) + " mm)"
                                            : "--x " + Decimal(x, 4) + " mm";
  return {0, Error(asked + " è meno di un punto a " + Decimal(dpi, 0) + " dpi (un punto è " +
                   Decimal(25.4 / dpi, 3) + " mm)")};
}

// Dots the bars lose to a reduction asked in millimetres.
std::int32_t ReductionDots(double reductionMm, double dpi) {
  return Dots(reductionMm, dpi);
}

// Sizes no picture can have, as the user gave them.
Error CheckSizes(const Options& o) {
  const bool gs1 = o.layout == SymbolLayout::Gs1;
  // The screen layout's height holds the digits' band too.
  const std::int32_t least = gs1 ? 1 : kMaxUndrawnBarHeight + 1;
  if (o.module && *o.module <= 0)
    return Error("--module vuole almeno 1 pixel, non " + std::to_string(*o.module));
  const ModuleChoice module = ChooseModule(o);
  if (module.refusal) return module.refusal;
  // UPC-E's 51 modules are the narrowest symbol: a wider module fits no picture side, and is
  // refused as typed (its dots saturate long before).
  constexpr std::int32_t kNarrowestSymbol = 51;
  constexpr std::int32_t kWidestModule = kMaxImageSide / kNarrowestSymbol;
  if (module.dots > kWidestModule && !OnlyExactVectorFiles(o)) {
    const double dpi = o.dpi.value_or(kScreenDpi);
    // No module option: the layout's X at the resolution asked.
    const std::string asked =
        !o.moduleTyped.empty()
            ? o.moduleTyped
            : "--dpi " + DpiText(dpi) +
                  " con X = " + Decimal(AskedXMm(o).value_or(RangeOf(o).NominalMm), 3) + " mm (" +
                  std::to_string(module.dots) + " punti per modulo)";
    return Error(asked + ": nessun codice ci sta in un disegno (un lato ha al massimo " +
                 std::to_string(kMaxImageSide) + " punti: il modulo al massimo " +
                 std::to_string(kWidestModule) + " punti, " +
                 Decimal(kWidestModule * 25.4 / dpi, 1) + " mm a " + Decimal(dpi, 0) + " dpi)");
  }
  // The narrowest bar, one module wide, must keep more than half a module and at least a dot.
  if (o.reductionMm && *o.reductionMm > 0) {
    const std::string asked = "--reduction " + Decimal(*o.reductionMm, 3) + " mm";
    if (OnlyExactVectorFiles(o)) {
      const double x = AskedXMm(o).value_or(RangeOf(o).NominalMm);  // --module: the nominal X
      if (*o.reductionMm >= x / 2 - 1e-12)
        return Error(asked + " lascia alla barra più stretta metà modulo o meno (X = " +
                     Decimal(x, 3) + " mm): deve restare meno di " + Decimal(x / 2, 3) + " mm");
    } else {
      const double dpi = o.dpi.value_or(kScreenDpi);
      const std::int32_t cut = ReductionDots(*o.reductionMm, dpi);
      const std::int64_t left = std::int64_t{module.dots} - cut;
      if (left < 1 || 2 * left <= module.dots)
        return Error(asked + " toglie " + std::to_string(cut) + (cut == 1 ? " punto" : " punti") +
                     " su " + std::to_string(module.dots) + " a " + Decimal(dpi, 0) +
                     " dpi: la barra più stretta resterebbe di metà modulo o meno");
    }
  }
  if (o.height && *o.height < least)
    return Error(gs1 ? "--height vuole almeno 1 pixel, non " + std::to_string(*o.height)
                     : "--height vuole più di " + std::to_string(kMaxUndrawnBarHeight) +
                           " pixel: con " + std::to_string(*o.height) +
                           " non resta spazio per le barre");
  // Any height in millimetres draws when nothing is rounded to dots.
  if (o.heightMm && !OnlyExactVectorFiles(o)) {
    const double dpi = o.dpi.value_or(kScreenDpi);
    const std::int32_t dots = Dots(*o.heightMm, dpi);
    if (dots < least)
      return Error("--height-mm " + Decimal(*o.heightMm, 2) + " dà " + std::to_string(dots) +
                   " punti a " + Decimal(dpi, 0) + " dpi: ne servono almeno " +
                   std::to_string(least));
  }
  return {};
}

// What the options say together: modes that exclude each other, values no picture can have.
// Labels mode and its options, together.
Error CheckLabels(const Options& o, bool labelOptions) {
  if (!o.Labels() && (o.design || o.counter))
    return Error(std::string(o.design ? "--design" : "--counter") +
                 " vale per le etichette (--sheet o --label)");
  if (o.counter && !o.design)
    return Error("--counter vale con un modello che ha un contatore (--design)");
  if (!o.Labels()) {
    if (labelOptions)
      return Error(
          "--page, --grid, --margins, --gap, --start, --copies e --text-columns valgono per le "
          "etichette (--sheet o --label)");
    if (o.zpl)
      return Error("-f " + std::string(LabelLanguageName(o.labelLanguage)) +
                   " scrive etichette: con --label LxA (e --dpi)");
    return {};
  }
  const bool custom = o.sheet && AsciiLower(*o.sheet) == "custom";
  if (!custom && (o.page || o.grid || o.margins || o.gap))
    return Error("--page, --grid, --margins e --gap valgono per --sheet custom");
  if (o.sheet && !custom && o.label)
    return Error(
        "--label con --sheet vale per --sheet custom; senza --sheet dà etichette su rotolo");
  if (o.pattern) return Error("--pattern non disegna etichette");
  if (o.module || o.height || o.heightMm)
    return Error(
        "le etichette hanno misure GS1: --module, --height e --height-mm non valgono, usare --x o "
        "--magnification");
  if (o.xMm && o.magnification) return Error("o --x o --magnification, non entrambi");
  if (o.output && o.outDir) return Error("o --output o --out-dir, non entrambi");
  if (!o.batch && o.codes.empty()) return Error("manca il codice");
  if (o.batch && !o.codes.empty())
    return Error("o --batch ELENCO o i codici sulla riga di comando, non entrambi");
  return CheckListLayout(o.list);
}

// The options of one GS1 symbol need that symbol; --pattern is the EAN/UPC module pattern.
Error CheckGs1Options(const Options& o) {
  const std::optional<Symbology> kind = o.symbology;
  const bool gs1 = kind && IsGs1(*kind);
  if (o.withQr && !o.Labels()) return Error("--with-qr vale per le etichette (--sheet o --label)");
  if (o.withQr && gs1)
    return Error(std::string("--with-qr mette il QR Code accanto a un codice EAN/UPC, non a ") +
                 SymbologyName(*kind));
  const bool matrix = kind && RowOf(*kind).ChoosesContent;
  if (o.content && !matrix) return Error("--content vale con -s gs1-qr o gs1-datamatrix");
  if (matrix && !RowOf(*kind).ElementStringContent && o.content == Gs1Content2D::ElementString)
    return Error(std::string("--content ai: ") + kNoGs1Qr);
  const bool dlMatrix = matrix && o.content == Gs1Content2D::DigitalLink;
  if (o.resolver && !(kind && RowOf(*kind).TakesResolver) && !o.withQr && !dlMatrix) {
    // The kinds that take it, from the table: a new Digital Link kind is named here by itself.
    std::string with;
    for (const KindRow* k : Kinds())
      if (k->TakesResolver || k->ChoosesContent)
        with += std::string("-s ") + k->Option + (k->TakesResolver ? "" : " --content dl") + ", ";
    with.resize(with.size() - 2);
    return Error("--resolver vale con " + with + " o --with-qr");
  }
  if (o.indicator && !gs1)
    return Error("--indicator vale con -s itf-14, gs1-128, gs1-qr o gs1-datamatrix");
  if ((o.bearer || o.wideRatio) && !(kind && RowOf(*kind).TakesBearer))
    return Error(std::string(o.bearer ? "--bearer" : "--wide-ratio") + " vale con -s itf-14");
  if (gs1 && o.pattern)
    return Error(std::string("--pattern vale per i codici EAN/UPC, non per ") +
                 SymbologyName(*kind));
  if (o.resolver) {
    gs1::ElementString gtin;
    std::string address;
    if (Error e = gs1::ParseElementString("5901234123457", &gtin)) return e;
    if (Error e = gs1::DigitalLinkAddress(gtin, *o.resolver, &address))
      return Error("--resolver: " + e.message());
  }
  return {};
}

// --item, --price, --weight and --vm-layout belong to -s variable-measure (--item chooses it).
Error CheckVariableMeasure(const Options& o) {
  const bool vm = o.symbology && RowOf(*o.symbology).TakesItem;
  if (o.vmLayout && !vm) return Error("--vm-layout vale con -s variable-measure");
  if ((o.price || o.weight) && !o.item)
    return Error(std::string(o.price ? "--price" : "--weight") +
                 " vale con --item, il codice dell'articolo");
  if (!o.item) return {};
  if (!vm)
    return Error(std::string("--item vale con -s variable-measure, non con ") +
                 SymbologyName(*o.symbology));
  if (o.price.has_value() == o.weight.has_value())
    return Error("--item vuole --price PREZZO (in euro) o --weight KG, uno dei due");
  if (o.batch)
    return Error(
        "--item vale per un codice; in un elenco la colonna del codice porta l'articolo e il "
        "prezzo («123456 12,34») o il peso («123456 0,750 kg»)");
  return {};
}

// The options of a label printer's job: with its language, in its ranges.
Error CheckLabelJob(const Options& o) {
  const std::string language(LabelLanguageName(o.labelLanguage));
  if ((o.labelJobOptions || o.printer) && !o.zpl)
    return Error(
        std::string(o.printer ? "--printer" : "--zpl-compress, --darkness, --speed e --media") +
        " valgono per le stampanti di etichette: con -f zpl, tspl o epl");
  if (o.zplCompress != ZplCompression::Z64 && o.labelLanguage != LabelLanguage::Zpl)
    return Error("--zpl-compress vale per -f zpl, non per -f " + language);
  if (o.darkness && *o.darkness > MostDarkness(o.labelLanguage))
    return Error("--darkness in " + language + " va da 0 a " +
                 std::to_string(MostDarkness(o.labelLanguage)) + ", non " +
                 std::to_string(*o.darkness));
  if (o.speed && *o.speed > MostSpeed(o.labelLanguage))
    return Error("--speed in " + language + " va da 1 a " +
                 std::to_string(MostSpeed(o.labelLanguage)) + ", non " + std::to_string(*o.speed));
  if (o.printer && (o.output || o.outDir))
    return Error("--printer manda le etichette alla coda di stampa: niente --output né --out-dir");
  if (o.printer && o.dryRun) return Error("--dry-run non stampa: niente --printer");
  return {};
}

Error CheckTogether(const Options& o, bool listOptions, bool labelOptions) {
  if (o.help || o.version || o.listSheets) return {};
  if ((o.count || o.used) && !o.newGtins) return Error("--count e --used valgono con --new-gtins");
  if (o.newGtins) {
    if (!o.count) return Error("--new-gtins vuole anche --count N, quanti numeri");
    if (*o.count < 1) return Error("--count vuole almeno 1, non " + std::to_string(*o.count));
    if (!o.codes.empty() || o.batch || o.output || o.outDir)
      return Error("--new-gtins stampa i numeri e non disegna: niente codici, --batch o --output");
    return {};
  }
  if (Error e = CheckGs1Options(o)) return e;
  if (Error e = CheckVariableMeasure(o)) return e;
  if (Error e = CheckLabelJob(o)) return e;
  if (o.Labels() || labelOptions || o.zpl) return CheckLabels(o, labelOptions);
  if (o.batch && !o.codes.empty())
    return Error("o --batch ELENCO o i codici sulla riga di comando, non entrambi");
  if (!o.batch && o.codes.empty()) return Error("manca il codice");
  if (o.textAsText && o.format && *o.format != FileKind::Svg)
    return Error("--text-as-text vale solo per il formato svg");
  if (o.output && o.outDir) return Error("o --output o --out-dir, non entrambi");
  if (o.output && (o.batch || o.codes.size() > 1))
    return Error("--output vale per un solo codice; per molti usare --out-dir");
  if (o.pattern && (o.output || o.outDir))
    return Error("--pattern stampa solo lo schema e non scrive file: niente --output né --out-dir");
  if (o.pattern && o.dryRun) return Error("--pattern non disegna: --dry-run non ha senso con esso");
  if ((o.printerModel || o.printGainMm) && !o.Grading())
    return Error(std::string(o.printerModel ? "--printer-model" : "--print-gain") +
                 " vale per il grado previsto: con --grade o --grade-min");
  if (o.pattern && o.Grading())
    return Error("--pattern non disegna: non c'è niente da valutare (--grade, --grade-min)");
  if (o.pattern && (o.scan != ScanMode::Off || o.report))
    return Error("--pattern non disegna: non c'è niente da rileggere (--scan, --report)");
  if (listOptions && !o.batch)
    return Error(
        "--separator, --columns, --symbology-column, --addon-column, --text-columns, --header, "
        "--encoding e --worksheet valgono per --batch");
  if (Error e = CheckListLayout(o.list)) return e;
  if (o.xMm && o.magnification) return Error("o --x o --magnification, non entrambi");
  if (o.module && (o.xMm || o.magnification))
    return Error(std::string("o --module o ") + (o.xMm ? "--x" : "--magnification") +
                 ", non entrambi");
  if (o.height && o.heightMm) return Error("o --height o --height-mm, non entrambi");
  // --pattern draws nothing, so the sizes do not matter to it.
  return o.pattern ? Error() : CheckSizes(o);
}

// Two values of one option that say the same: as typed, in any case, or the same number.
bool SameValue(std::string_view a, std::string_view b) {
  if (AsciiLower(a) == AsciiLower(b)) return true;
  double x = 0, y = 0;
  return ParseDecimal(a, &x) && ParseDecimal(b, &y) && x == y;
}

}  // namespace

namespace {

Error ParseGiven(int argc, const char* const* argv, Options* o) {
  // Each option's value as first given: a second, different one is a contradiction, not a
  // correction the tool may guess (--verify says --check verify).
  std::map<std::string_view, std::string> given;
  bool optionsEnded = false;
  bool listOptions = false;
  bool labelOptions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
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
    const OptionDef* def = Find(name);
    if (!def) return Error("opzione sconosciuta " + std::string(arg));
    std::string_view value;
    if (def->inlineValueOnly) {
      if (inlineValue && inlineValue->empty())
        return Error(std::string(name) + "= vuole un valore dopo \"=\"");
      value = inlineValue.value_or(std::string_view());
    } else if (!def->value) {
      if (inlineValue) return Error(std::string(name) + " non vuole un valore");
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return Error("manca il valore di " + std::string(name));
    }
    if (def->value || def->inlineValueOnly || def->name == "--verify") {
      const std::string_view key = def->name == "--verify" ? "--check" : def->name;
      const std::string_view shown = def->name == "--verify" ? "verify" : value;
      const auto [it, first] = given.try_emplace(key, shown);
      if (!first && !SameValue(it->second, shown)) {
        const auto said = [&](std::string_view v) {
          return key == "--scan" ? (v.empty() ? std::string("--scan") : "--scan=" + std::string(v))
                                 : Quoted(v);
        };
        return Error(std::string(key) + " dato due volte con valori diversi: " + said(it->second) +
                     " e " + said(shown));
      }
    }
    if (Error why = def->set(*o, value)) return why;
    if (def->name == "--item" && !o->symbology) o->symbology = Symbology::VariableMeasure;
    listOptions = listOptions || def->name == "--separator" || def->name == "--columns" ||
                  def->name == "--symbology-column" || def->name == "--addon-column" ||
                  def->name == "--header" || def->name == "--encoding" ||
                  def->name == "--text-columns" || def->name == "--worksheet";
    labelOptions = labelOptions || def->name == "--page" || def->name == "--grid" ||
                   def->name == "--margins" || def->name == "--gap" || def->name == "--start" ||
                   def->name == "--copies" || def->name == "--text-columns";
  }
  // --item with --price or --weight is one more code of the kind, as it would be typed.
  if (o->item && o->symbology && RowOf(*o->symbology).TakesItem && !o->batch &&
      o->price.has_value() != o->weight.has_value())
    o->codes.push_back(*o->item + " " + (o->price ? *o->price : *o->weight + " kg"));
  return CheckTogether(*o, listOptions, labelOptions);
}

}  // namespace

Error ParseOptions(int argc, const char* const* argv, Options* o) {
  // Whatever the options refuse is a usage error (exit status 2).
  const Error why = ParseGiven(argc, argv, o);
  return why ? why.As(ErrorKind::Usage) : why;
}

std::optional<FileKind> Options::OutputFormat() const {
  if (format) return format;
  if (batch || codes.size() > 1) return std::nullopt;
  if (output && !ToStdout())
    if (const std::optional<FileKind> named = KindFromFileName(*output)) return named;
  return FileKind::Bmp;
}

readback::PrinterModel PrinterFor(const Options& o) {
  readback::PrinterModel p = *readback::FindPrinterPreset(o.printerModel.value_or("termico-300"));
  if (!o.printerModel) {
    p.Dpi = o.dpi.value_or(readback::kDefaultPrinterDpi);
    p.Name = "termica a " + ShortDecimal(p.Dpi, 1) + " dpi";
  }
  if (o.printGainMm) p.GainXMm = p.GainYMm = *o.printGainMm;
  return p;
}

ResolvedSizes ResolveSizes(const Options& o) {
  ResolvedSizes r;
  r.render.depth = o.depth;
  SymbolSettings& ro = r.render.symbol;
  const bool gs1 = o.layout == SymbolLayout::Gs1;
  // The sizes as the engine's one rule resolves them (refusals were made with the options).
  ro = SettingsOf(SizesOf(o));
  if (o.resolver) ro.Gs1.Resolver = *o.resolver;
  if (o.content) ro.Gs1.Content = *o.content;
  if (o.bearer) ro.Gs1.Bearer = *o.bearer;
  if (o.wideRatio) ro.Gs1.WideRatio = *o.wideRatio;
  r.render.textAsText = o.textAsText;
  r.render.scan = o.scan;
  r.render.readBack = o.scan != ScanMode::Off || o.report.has_value();
  r.render.readBackDpi = o.dpi.value_or(readback::kDefaultPrinterDpi);
  if (o.Grading()) {
    r.render.grade = PrinterFor(o);
    r.render.gradeMin = o.gradeMin;
  }

  // Whole dots.
  const std::int32_t module = static_cast<std::int32_t>(ro.ModuleWidth);
  const bool physicalModule = o.xMm || o.magnification;

  r.physical = gs1 || physicalModule || o.dpi || o.heightMm || o.reductionMm;
  // Only vector files: without --dpi they keep X exactly as asked, and the report says so.
  const bool exact = OnlyExactVectorFiles(o);
  if (module >= 1) {
    const double x = exact ? *ro.ModuleMm : module * 25.4 / ro.Dpi;
    const ModuleRange range = RangeOf(o);
    const double percent = x / range.NominalMm * 100;
    const std::string dpiText = DpiText(ro.Dpi);
    r.achieved = "X = " + Decimal(x, 3) + " mm (" + Decimal(percent, 0) + " %)" +
                 (exact ? std::string(", esatto nel file vettoriale")
                        : " a " + dpiText + " dpi, " + std::to_string(module) +
                              (module == 1 ? " punto" : " punti"));
    // A module the user chose in pixels for the screen layout is not a print size.
    if ((gs1 || physicalModule) && !InGs1ModuleRange(x, range.LeastMm, range.MostMm)) {
      const Symbology kind = o.symbology.value_or(Symbology::Ean13);
      r.warning =
          "attenzione: " + r.achieved + " è fuori dall'intervallo GS1 " +
          (IsGs1(kind) ? std::string("dell'") + SymbologyName(kind) + " (X da " +
                             Decimal(range.LeastMm, 3) + " a " + Decimal(range.MostMm, 3) + " mm)"
                       : std::string("(dall'80 al 200 %, X da 0,264 a 0,660 mm)"));
    }
  }
  if (o.reductionMm && *o.reductionMm > 0) {
    if (exact) {
      r.reduction = "riduzione " + Decimal(ro.ReductionMm, 3) + " mm, esatta nel file vettoriale";
    } else {
      // Whole dots: every file of the run, raster or vector, narrows the bars by the same.
      const std::int32_t cut = ReductionDots(*o.reductionMm, ro.Dpi);
      // The raster takes half the dots from each edge; an odd one more from the right edge.
      const std::string edges =
          cut == 0   ? ""
          : cut == 1 ? ", tolto dal bordo destro di ogni barra"
          : cut % 2  ? ", " + std::to_string(cut / 2) + " dal bordo sinistro e " +
                          std::to_string(cut - cut / 2) + " dal destro di ogni barra"
                    : ", " + std::to_string(cut / 2) + " per bordo";
      r.reduction = "riduzione " + Decimal(ro.ReductionMm, 3) + " mm a " + DpiText(ro.Dpi) +
                    " dpi, " + std::to_string(cut) + (cut == 1 ? " punto" : " punti") + edges;
      if (cut == 0) {
        const std::string zero = "attenzione: --reduction " + Decimal(*o.reductionMm, 3) +
                                 " mm è meno di mezzo punto a " + DpiText(ro.Dpi) +
                                 " dpi: le barre non sono ridotte";
        r.reductionWarning = zero;
      }
    }
  }
  return r;
}

}  // namespace codicebarre::cli
