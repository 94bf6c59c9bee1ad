#pragma once
// The table of kinds: one row for every kind of symbol the program draws, each filled by its
// family's file in this folder (ean_upc.cpp, upc_e.cpp, book_numbers.cpp, itf14.cpp,
// gs1_128.cpp, gs1_qr.cpp, gs1_datamatrix.cpp) and listed in table.cpp. What differs from one
// kind to another is a field of its row: the option's spellings and the help list, the window's
// "Tipo", the module range, the input rule's lengths, the encoder's parts, the read-back's
// reader formats, the grade's reference decode, labels. Outside this folder nothing tests a kind
// value: it asks the row. A new kind is its family file, its row in table.cpp and what its layout
// needs.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/symbology.h"
#include "util/error.h"

namespace codicebarre {

// GS1's range of X for a kind, and the X of 100 %, in millimetres.
struct ModuleRange {
  double NominalMm;
  double LeastMm;
  double MostMm;
};

// The linear symbols whose reference decode the grade has (readback/grade.h).
enum class LinearCode {
  Ean13,  // EAN-13, UPC-A and the book numbers: 95 modules, 30 bars
  Ean8,   // 67 modules, 22 bars
  UpcE,   // 51 modules, 17 bars
  Itf,    // Interleaved 2 of 5 (ITF-14)
  Code128,
};

// The 2D symbols whose grade (ISO/IEC 15415) readback/grade.h predicts.
enum class MatrixCode { QrCode, DataMatrix };

struct BookNumber;
struct Gs1Content;
struct Gs1Options;
struct SymbolSettings;
struct Drawing;
// A GS1 symbol's input rule: what a typed code is for the kind (engine/gs1_symbols.h).
using Gs1ContentRule = Error (*)(std::string_view typed, const Gs1Options& options,
                                 Gs1Content* out);
// A GS1 symbol's drawing from its content, in modules (engine/gs1_symbols.h).
using Gs1Painter = Error (*)(const SymbolSettings& settings, const Gs1Options& options,
                             const Gs1Content& content, bool exact, Drawing* out);
// A book number's rule (engine/book_number.h): the number before any add-on, blanks removed.
using BookRule = BookNumber (*)(std::u16string_view number);

// The parts of a code as its kind draws it: main is the text before "+"; parts arrives with the
// row's form and the add-on's characters set.
using PartsRule = void (*)(std::u16string_view main, std::u16string_view code, bool upcAsUpc,
                           SymbolParts& parts);

// How a label shortens the kind's bars to fit it.
enum class LabelBarCut {
  LeastModule,  // down to their height at the least X (EAN/UPC, whose bars scale with X)
  Millimetres,  // down to LeastLabelBarsMm at any X (ITF-14, GS1-128: bars of their own height)
  None,         // never: the symbol's height is its own (DataBar's rows, the 2D symbols)
};

struct KindRow {
  Symbology Kind;
  const char* Name;                     // "EAN-13": the window's "Tipo", the help, the messages
  const char* Option;                   // "ean-13": -s's value (matched without hyphens or case)
  ModuleRange Range;                    // GS1's X
  SymbolForm Form = SymbolForm::Ean13;  // the EAN/UPC symbol it is drawn as under "Automatico"
  // The form of a layout of its own beside Form (UPC-A's, with its first and last digits
  // outside the bars), or nothing.
  std::optional<SymbolForm> OwnLayout{};
  // A GS1 carton or 2D symbol's input rule and encoder (engine/gs1_symbols.h); both empty for the
  // EAN/UPC family.
  Gs1ContentRule ReadContent = nullptr;
  Gs1Painter Paint = nullptr;
  // The input rule of an EAN/UPC kind chosen by name: the digit counts the main symbol takes and
  // the words that say so ("servono 13 cifre").
  std::array<int, 2> Lengths{0, 0};
  const char* LengthRule = "";
  bool TakesAddOn = false;  // an add-on of 2 or 5 digits may follow "+"
  // ISBN, ISSN, ISMN, "Peso variabile": their own rule from the typed text to the EAN-13
  // (engine/book_number.h, engine/variable_measure.h).
  BookRule ReadBook = nullptr;
  // ISSN: the check digit stands before a variant typed after a blank.
  bool VariantAfterBlank = false;
  // ITF-14: 13 digits are a whole GTIN-13 (its check digit verified), never a GTIN-14 to
  // complete.
  bool ThirteenDigitsWhole = false;
  bool ZeroSuppressed = false;
  // The digits of a whole code, for a list's number that lost its leading zeros; 0 for none.
  std::size_t FullLength = 0;  // UPC-E: 8 digits, or the 12 of a UPC-A that zero-suppresses
  PartsRule Parts = nullptr;   // the encoder's parts (EAN/UPC) or the code whole (GS1)
  // Read-back: the reader's formats (zxing-cpp's names, "|" between them) and, for a GS1
  // symbol, the symbology identifier the read must carry (]I1, ]C1, ]Q1, ]d2); empty for EAN/UPC.
  const char* ReaderFormats = "";
  const char* ReaderIdentifier = "";
  // EAN/UPC: the reader's name of the format a read of this kind comes back as, or empty.
  const char* ReadAs = "";
  // A Digital Link address: read back, its path after any resolver is what must agree.
  bool ReadsAddress = false;
  // The status line shows the content read as the element string in brackets (GS1-128, QR,
  // DataMatrix), not as the digits read.
  bool ShowsElementString = false;
  // The grade's reference decode, none for the 2D kinds; GS1's least light margins in modules.
  std::optional<LinearCode> Graded{};
  std::optional<MatrixCode> GradedMatrix{};  // the 2D kinds' instead
  double LeastLeftMargin = 0;
  double LeastRightMargin = 0;
  // Options that belong to this kind alone: --resolver (the QR's), --bearer and --wide-ratio
  // (ITF-14's).
  bool TakesResolver = false;
  bool TakesBearer = false;
  // --item, --price, --weight and --vm-layout (the variable measure's).
  bool TakesItem = false;
  // The 2D symbols' content (--content): chosen at all, the Digital Link address when not
  // chosen, and the element string (FNC1 first) when asked.
  bool ChoosesContent = false;
  bool DigitalLinkByDefault = false;
  bool ElementStringContent = false;
  // Drawn on labels, sheets, rolls and ZPL; the others are refused there with their name.
  bool OnLabels = false;
  // Decided by the length of the text under "Automatico" (SymbologyOf): EAN-13, UPC-A, EAN-8.
  bool Automatic = false;
  // What a code read back says beside its digits, for the code typed: "articolo 123456,
  // € 12,34" (the status line, the report); nothing, or empty, for a kind whose digits say no
  // more.
  std::string (*Describe)(std::string_view typed, std::string_view read) = nullptr;

  // A GS1 symbol (its own input rule and encoder), not one of the EAN/UPC family.
  constexpr bool IsGs1() const { return ReadContent != nullptr; }
  // How a label may shorten the bars, and (Millimetres) the least height it leaves them.
  LabelBarCut LabelCut = LabelBarCut::LeastModule;
  double LeastLabelBarsMm = 0;
};

// Every kind, in the order the window's selector and the help list them after "Automatico".
std::span<const KindRow* const> Kinds();
// The row of a kind.
const KindRow& RowOf(Symbology kind);
// The digits of a whole code of the kind, for a list's number that lost its leading zeros: the
// row's FullLength, or under "Automatico" the least FullLength at or above `has` of the kinds
// the length decides; 0 for none.
std::size_t FullLengthFor(SymbologyChoice kind, std::size_t has);
// The row of the kind a reader format read is reported under ("EAN-13", "UPC-A", "EAN-8",
// "UPC-E"), or nothing.
const KindRow* RowReadAs(std::string_view format);

}  // namespace codicebarre
