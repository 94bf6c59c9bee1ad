#pragma once
// The command line of codicebarre-cli.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/list.h"
#include "cli/naming.h"
#include "engine/gs1_options.h"
#include "engine/symbol.h"
#include "engine/symbology/resolve.h"
#include "output/label_job.h"
#include "readback/printer_model.h"
#include "util/error.h"

namespace codicebarre::cli {

// What --check does with the check digit.
// --check (engine/symbology/resolve.h).
using codicebarre::CheckMode;

struct Options {
  std::optional<std::int32_t> height;   // --height, pixels
  std::optional<std::int32_t> module;   // --module, pixels
  std::optional<double> heightMm;       // --height-mm
  std::optional<double> xMm;            // --x: module width in millimetres
  std::optional<double> magnification;  // --magnification, percent of 0.330 mm
  std::string moduleTyped;              // the value of --module, --x or --magnification as
                                        // typed, for messages
  std::optional<double> dpi;            // --dpi
  std::optional<double> reductionMm;    // --reduction
  SymbolLayout layout = SymbolLayout::Screen;
  SymbologyChoice symbology;             // -s/--symbology; nothing: auto
  std::optional<std::string> resolver;   // --resolver: the GS1 Digital Link resolver
  std::optional<Gs1Content2D> content;   // --content dl|ai: what a 2D GS1 symbol carries
  std::optional<std::string> newGtins;   // --new-gtins PREFIX: print new GTIN-13 numbers
  std::optional<std::int32_t> count;     // --count N: how many
  std::optional<std::string> used;       // --used FILE: the numbers already given
  std::optional<ItfBearer> bearer;       // --bearer
  std::optional<double> wideRatio;       // --wide-ratio
  std::optional<int> indicator;          // --indicator: a GTIN-14 of another packaging level
  // -s variable-measure: --item N with --price P (euros) or --weight KG, one more code
  // "N P" or "N KG kg"; --vm-layout NAME the split (engine/variable_measure.h).
  std::optional<std::string> item;
  std::optional<std::string> price;
  std::optional<std::string> weight;
  std::optional<std::string> vmLayout;
  int depth = 0;  // --depth 1, 8 or 24; 0: the format's own (BMP 24, PNG 8)
  bool marks = false;
  bool withQr = false;  // --with-qr: labels carry the GS1 Digital Link QR Code beside the EAN
  std::optional<std::string> design;                       // --design FILE|NAME: the label's design
  std::optional<std::pair<long long, long long>> counter;  // --counter START[,STEP]
  CheckMode check = CheckMode::Warn;
  ScanMode scan = ScanMode::Off;      // --scan, --scan=warn
  std::optional<std::string> report;  // --report FILE.csv: the readiness of every code
  bool grade = false;                 // --grade: the predicted ISO/IEC 15416 grade of every file
  std::optional<double> gradeMin;     // --grade-min: refuse a file predicted below it
  std::optional<std::string> printerModel;  // --printer-model: a preset of the printer model
  std::optional<double> printGainMm;        // --print-gain: the printer's ink spread, millimetres
  bool Grading() const { return grade || gradeMin.has_value(); }
  std::optional<std::string> output;  // --output FILE: the one code's file; "-": standard output
  std::optional<std::string> outDir;  // --out-dir DIR: the folder of the files the tool names
  std::optional<FileKind> format;     // --format; otherwise from each file's name
  std::optional<std::string> batch;   // --batch LIST ("-": standard input)
  ListLayout list;                    // --separator, --columns, --header
  ListEncoding encoding = ListEncoding::kDetect;  // --encoding
  std::string worksheet;  // --worksheet: a workbook's sheet, by name or number; empty: the first
  unsigned jobs = 0;      // 0: one per core
  unsigned memoryMb =
      0;  // --memory: megabytes the pictures in flight may hold; 0: half of what is left
  bool textAsText = false;  // SVG digits as text
  bool pattern = false;
  bool dryRun = false;  // --dry-run: draw and report, write nothing
  bool quiet = false;
  bool overwrite = false;  // --overwrite: a batch may replace files that existed before it
  bool help = false;
  bool version = false;
  std::vector<std::string> codes;  // UTF-8, as given

  // Labels: pages of a sheet (--sheet) or roll labels (--label alone), in millimetres.
  std::optional<std::string> sheet;                  // --sheet NAME|custom
  std::optional<std::pair<double, double>> page;     // --page
  std::optional<std::pair<int, int>> grid;           // --grid COLUMNSxROWS
  std::optional<std::pair<double, double>> label;    // --label WxH
  std::optional<std::pair<double, double>> margins;  // --margins LEFT,TOP
  std::optional<std::pair<double, double>> gap;      // --gap H,V
  int start = 1;                                     // --start: the first free label, from 1
  int copies = 1;                                    // --copies of each label
  bool listSheets = false;                           // --list-sheets [TEXT]
  std::vector<std::string> sheetsDirs;               // --sheets-dir: more maker sheets
  bool zpl = false;  // -f zpl, tspl or epl: a label printer's language (labelLanguage)
  LabelLanguage labelLanguage = LabelLanguage::Zpl;
  ZplCompression zplCompress = ZplCompression::Z64;  // --zpl-compress
  std::optional<int> darkness;                       // --darkness
  std::optional<int> speed;                          // --speed
  std::optional<MediaTracking> media;                // --media gap|mark|continuous
  std::optional<std::string> printer;                // --printer QUEUE: the job sent raw there
  bool labelJobOptions = false;                      // any of the four above but --printer

  bool Labels() const { return sheet || label; }

  bool ToStdout() const { return output && *output == "-"; }
  // The format of the one code's file: --format, else the extension of the --output file, else
  // BMP. Nothing for many codes without --format: each file of a batch takes its own.
  std::optional<FileKind> OutputFormat() const;
};

extern const char* const kUsage;

// Success, or the reason (Italian, one line) for exit status 2: an unknown
// option, contradictory sizes or sizes no picture can have, modes that exclude each other.
// "--" ends the options, so a code may begin with "-" or be empty; "--name=value" is accepted
// too. Values are matched without regard to case.
Error ParseOptions(int argc, const char* const* argv, Options* options);

// The sizes in whole dots at the resolution, from the options as given.
struct ResolvedSizes {
  BatchSettings render;
  bool physical = false;  // a physical size or the gs1 layout was asked for: report what came out
  std::string achieved;   // "X = 0,339 mm (103 %) a 300 dpi, 4 punti"
  // "riduzione 0,085 mm a 300 dpi, 1 punto, tolto dal bordo destro di ogni barra"; empty without
  // --reduction
  std::string reduction;
  std::string warning;           // set when X lies outside 80-200 %
  std::string reductionWarning;  // set when the reduction asked is below half a dot
};
ResolvedSizes ResolveSizes(const Options& options);

// The printer of the predicted grade: --printer-model's preset, or a thermal printer at --dpi (300
// without it); --print-gain in place of its spread.
readback::PrinterModel PrinterFor(const Options& options);

}  // namespace codicebarre::cli
