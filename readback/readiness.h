#pragma once
// Will it scan? The picture as it will be written, read back by a reader we did not write, beside
// the figures of its drawing that decide the answer: the module X, dots per module, the light
// margins, the height of the bars, the bar-width reduction and the check digit. Then a stress
// pass reads it again with every bar a dot wider (ink spread), a dot narrower (ink loss) and at
// half the resolution.
//
// This is a read of the drawing before it is printed, not a print-quality grade: no
// ISO/IEC 15416 measurement (reflectance, edge contrast, modulation, defects) is made, and the
// report says so.
#include <optional>
#include <string>
#include <string_view>

#include "engine/check_digit.h"
#include "engine/drawing.h"
#include "engine/page.h"
#include "engine/symbology/resolve.h"
#include "graphics/bitmap.h"
#include "readback/reader.h"
#include "util/result.h"

namespace codicebarre::readback {

// The printer resolution a vector file is read at when none is given.
using codicebarre::kDefaultPrinterDpi;

// GS1 limits of the module X: 80 to 200 % of 0.330 mm.
inline constexpr double kMinXPercent = 80;
inline constexpr double kMaxXPercent = 200;

// The drawing's figures, in the raster that is read.
struct Measures {
  bool Ean13Layout = true;  // 95 modules (EAN-13, UPC-A) or 67 (EAN-8)
  double XMm = 0;
  double XPercent = 0;  // of the nominal 0.330 mm
  bool XInRange = false;
  double Dpi = 0;  // of the raster read
  double DotsPerModule = 0;
  double LeftMarginX = 0;  // light margins, in modules
  double RightMarginX = 0;
  double MinLeftMarginX = 0;  // GS1's least for this symbol
  double MinRightMarginX = 0;
  bool MarginsOk = false;
  double BarHeightMm = 0;      // the ordinary bars, clear of the digits and inside the picture
  double NominalHeightMm = 0;  // GS1's height of the ordinary bars at this X
  double CutPercent = 0;       // how much of the nominal height is missing (0 when not cut)
  int ReductionDots = 0;       // every bar this much narrower, as rasterised
  double ReductionMm = 0;
  // The rows of the raster where every bar is drawn and no digit is, [ClearTop, ClearBottom).
  int ClearTop = 0;
  int ClearBottom = 0;
};

enum class PassState { NotRun, Read, NotRead };

struct StressPasses {
  PassState Wider = PassState::NotRun;     // every bar a dot wider
  PassState Narrower = PassState::NotRun;  // every bar a dot narrower
  PassState Half = PassState::NotRun;      // every other dot and row
  bool Run() const { return Wider != PassState::NotRun; }
  bool AllRead() const {
    return Wider == PassState::Read && Narrower == PassState::Read && Half == PassState::Read;
  }
};

struct Readiness {
  std::string Code;  // the number intended, UTF-8, as drawn
  CheckDigitVerdict Check;
  Symbology Kind = Symbology::Ean13;  // intended: of the number, or by its length when it is none
  SymbologyChoice Chosen;             // the kind the user chose, if any
  // What the reader must find: the main symbol's number (a UPC-E's eight digits, an ISBN's
  // EAN-13) and the add-on's digits, if any.
  std::string Expected;
  std::string ExpectedAddOn;
  Measures Geometry;
  bool ReaderAvailable = false;
  std::optional<SymbolRead> Read;
  bool Readable = false;  // read as the number intended, with its symbology
  std::string Reason;     // why not (Italian), when not Readable
  StressPasses Stress;
  // What the reader was given: the picture as the file holds it (Depth 1: every dot black or
  // white; otherwise its grey levels) in a band of BandRows rows from BandTop, across the middle
  // of the clear rows. Too few clear rows for two to agree read as nothing.
  int Depth = 0;
  int BandTop = 0;
  int BandRows = 0;
};

// The drawing rescaled to whole dots of a printer at dpi (a vector file's picture there): every
// position in dots, one dot per unit, so that rasterising it rounds each edge to a dot.
Drawing AtPrinterResolution(const Drawing& drawing, double dpi);

// Reads the picture once and measures the drawing it was rasterised from (the stress passes are
// left for RunStressPasses). code: the text drawn, UTF-8; depth: the bits per dot of the file the
// picture goes into (1, 8 or 24; 0 counts as grey levels).
// chosen: the kind the user chose (nothing: by the number, as the program always has).
// The symbol as resolved (engine/symbology/resolve.h), its input rule's verdict with it; the
// kind chosen in symbol.Chosen.
Readiness CheckPicture(const Drawing& drawing, const gfx::Bitmap& picture, const Symbol& symbol,
                       int depth = 0);
// The same for a text, resolved here.
Readiness CheckPicture(const Drawing& drawing, const gfx::Bitmap& picture, std::string_view code,
                       int depth = 0, SymbologyChoice chosen = std::nullopt);

// The three stress passes over the same picture and band; only when the picture read (a symbol
// that does not read as it is will not read worse).
void RunStressPasses(Readiness& readiness, const gfx::Bitmap& picture);

// CheckPicture and RunStressPasses in one, the band taken from the picture once: what a batch
// does for every file.
Readiness CheckPictureWithStress(const Drawing& drawing, const gfx::Bitmap& picture,
                                 const Symbol& symbol, int depth = 0);
Readiness CheckPictureWithStress(const Drawing& drawing, const gfx::Bitmap& picture,
                                 std::string_view code, int depth = 0,
                                 SymbologyChoice chosen = std::nullopt);

// One label's symbol as a device at dpi draws it (a raster page, a label printer, or a printer
// given a PDF), its file's depth as for CheckPicture: the label alone, placed as on its sheet so
// that the symbol lies on the same dots; read, measured and stressed. code: content.Code. An error
// of kind Size when even the symbol's part of the label is larger than a picture the program draws.
Result<Readiness> CheckLabel(const LabelPlan& plan, const LabelContent& content, double dpi,
                             int depth);

// One line for a status bar: "Leggibile: 5901234123457 · X 0,339 mm (103 %)" or
// "Non leggibile: barre troppo basse".
std::string StatusLine(const Readiness& readiness);

// What the code read says beside its digits, for a kind whose row tells it: "articolo 123456,
// € 12,34" for a variable-measure code; empty otherwise, or when nothing was read.
std::string ReadDescription(const Readiness& readiness);

// The whole report, one figure a line, ending with what it is not.
std::string ReportText(const Readiness& readiness);

// "letti: più larghe, più strette, metà risoluzione" style summary of the stress passes.
std::string StressSummary(const StressPasses& stress);

// "0,339": a decimal comma, as Italian writes numbers.
std::string Decimal(double value, int decimals);

}  // namespace codicebarre::readback
