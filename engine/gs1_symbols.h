#pragma once
// The GS1 symbols of cartons and of 2D-reading tills: ITF-14, GS1-128, the GS1 Digital Link QR
// Code and GS1 DataMatrix, each checked from its typed data and drawn in the GS1 geometry: quiet
// zones, bar heights and human-readable line as the GS1 General Specifications give them.
#include <string>
#include <string_view>
#include <vector>

#include <optional>
#include "engine/drawing.h"

#include "engine/gs1_ai.h"
#include "engine/gs1_options.h"
#include "engine/settings.h"
#include "engine/symbology/kinds.h"
#include "util/error.h"

namespace codicebarre {

// Whether the kind is a GS1 symbol (its row's IsGs1), not one of the EAN/UPC family.
bool IsGs1(Symbology kind);

// GS1's range of X for a symbology, and the X of 100 % (its row's Range).
ModuleRange ModuleRangeOf(Symbology kind);

// GS1's figures for the symbols, in millimetres and modules.
inline constexpr double kItf14MinModuleMm = 0.495;  // the ITF-14 X range
inline constexpr double kItf14MaxModuleMm = 1.016;
inline constexpr double kItf14NominalModuleMm = 1.016;
inline constexpr double kGs1_128MinModuleMm = 0.250;  // 0.495 on logistic labels
inline constexpr double kGs1_128MaxModuleMm = 1.016;
inline constexpr double kGs1_128NominalModuleMm = 0.495;
inline constexpr double kCartonBarHeightMm = 31.75;  // ITF-14 and GS1-128 on cartons
// The least bar height GS1 gives ITF-14 and GS1-128 at their least X outside the retail point of
// sale: a label too short for 31,75 mm shortens them down to this.
inline constexpr double kLabelLeastCartonBarsMm = 12.70;
inline constexpr double kGs1_128MaxLengthMm = 165;  // quiet zones included
inline constexpr std::size_t kGs1_128MaxDataCharacters = 48;
inline constexpr double kMatrixMinModuleMm = 0.396;  // 2D symbols read at the till
inline constexpr double kMatrixMaxModuleMm = 0.990;
inline constexpr double kMatrixNominalModuleMm = 0.495;
inline constexpr double kLinearQuietZone = 10;  // modules, each side
inline constexpr double kQrQuietZone = 4;
inline constexpr double kDataMatrixQuietZone = 1;
inline constexpr double kItfMinRatio = 2.25;
inline constexpr double kItfMaxRatio = 3.0;

// What a typed code is, read for one of the kinds.
struct Gs1Content {
  std::string Encoded;        // what the symbol carries: digits, FNC1 data, the address
  std::string HumanReadable;  // the line under a linear symbol
  std::string ElementString;  // "(01)…(10)…", for lists and reports
  // Each element as the 2D symbols' human-readable lines show it: "(01) 05901234123457".
  std::vector<std::string> Elements;
  std::string Warning;  // drawn as typed, but wrong: an ITF-14's GTIN-13 check digit
};

// A GTIN-14 of another packaging level: the indicator digit, the first 12 digits of a GTIN-13
// (typed with its check digit, which is verified, or without it) and a new check digit.
struct IndicatorGtin {
  std::string Gtin14;
  Error Refusal;        // not 12 or 13 digits, or an indicator that is not one digit
  std::string Warning;  // the GTIN-13 typed had a wrong check digit
  std::string Note;     // "indicatore 1: GTIN-14 15901234123454 dal GTIN-13 …"
};
IndicatorGtin WithIndicator(std::string_view digits, int indicator);

// Whether the kind, with those options, carries the GS1 Digital Link URI (without FNC1 first,
// read back with no GS1 flag) rather than the element string after FNC1.
bool CarriesDigitalLink(Symbology kind, const Gs1Options& options);

// Why a QR Code with the element string after FNC1 (--content ai) is refused.
extern const char* const kNoGs1Qr;

// The typed code checked for the kind: ITF-14 takes a GTIN-13 (13 digits, drawn with indicator
// 0 in front; a wrong check digit is drawn as typed, with out->Warning) or a GTIN-14 (14 digits,
// or "(01)" and 14 digits; its check digit verified); the others an element string
// (engine/gs1_ai.h). The message is Italian (UTF-8) and names what is wrong.
Error ReadGs1Content(Symbology kind, std::string_view typed, const Gs1Options& options,
                     Gs1Content* out);

// The drawing of the code as the kind, in modules. The module is settings.ModuleWidth whole dots
// at settings.Dpi, or with exact settings.ModuleMm millimetres (a vector file); the bars
// (linear kinds) are settings.BarHeight dots or settings.HeightMm high, 31.75 mm when neither is
// given. Refused with the reason: the code (ReadGs1Content), a module below one dot, a GS1-128
// longer than 165 mm (in the gs1 layout), a wide-to-narrow ratio outside 2.25-3, and (kind Size)
// a picture larger than the program draws.
Error DrawGs1Symbol(Symbology kind, const SymbolSettings& settings, const Gs1Options& options,
                    std::string_view typed, bool exact, Drawing* out);

// Each kind's own rule and drawing, named by its row (engine/symbology/): ITF-14's digits, an
// element string for GS1-128 (at most 48 data characters), the QR's Digital Link address, the
// DataMatrix's FNC1 data; the drawings take the content read.
Error ReadItf14Content(std::string_view typed, const Gs1Options& options, Gs1Content* out);
Error ReadGs1_128Content(std::string_view typed, const Gs1Options& options, Gs1Content* out);
Error ReadDigitalLinkContent(std::string_view typed, const Gs1Options& options, Gs1Content* out);
Error ReadElementStringContent(std::string_view typed, const Gs1Options& options, Gs1Content* out);
// "DataMatrix (Digital Link)": the Digital Link address whatever --content says, drawn as a
// plain ECC 200 DataMatrix without FNC1 (read back as ]d1).
Error ReadDigitalLinkMatrixContent(std::string_view typed, const Gs1Options& options,
                                   Gs1Content* out);
Error PaintDigitalLinkMatrix(const SymbolSettings& settings, const Gs1Options& options,
                             const Gs1Content& content, bool exact, Drawing* out);
Error PaintItf14(const SymbolSettings& settings, const Gs1Options& options,
                 const Gs1Content& content, bool exact, Drawing* out);
Error PaintGs1_128(const SymbolSettings& settings, const Gs1Options& options,
                   const Gs1Content& content, bool exact, Drawing* out);
Error PaintQrCode(const SymbolSettings& settings, const Gs1Options& options,
                  const Gs1Content& content, bool exact, Drawing* out);
Error PaintDataMatrix(const SymbolSettings& settings, const Gs1Options& options,
                      const Gs1Content& content, bool exact, Drawing* out);

}  // namespace codicebarre
