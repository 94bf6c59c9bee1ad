#pragma once
// What the print window prints, apart from its widgets: the label's content and size, the sheet,
// the copies from the first free label, and the pages drawn for a resolution. The printer and a
// PDF export take the same pages: one composition, two destinations.
#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/drawing.h"
#include "engine/label_design/label_design.h"
#include "engine/page.h"
#include "engine/settings.h"
#include "util/error.h"

class QPrinter;

namespace codicebarre {
namespace readback {
struct Readiness;
}

// How the symbol is sized on the label.
enum class LabelSizing {
  Fit,            // "adatta all'etichetta": the largest module inside 80-200 % that fits
  Magnification,  // percent of 0.330 mm
  ModuleMm,       // X in millimetres
};

// The resolution pages are drawn for when no printer gives one (a PDF export with no printer).
inline constexpr double kDefaultPrintDpi = kUnknownPrinterDpi;
// The price line's size on a label, against the name's.
inline constexpr double kPriceLineScale = 1.4;

// One row of a list on labels: its code, kind, name and price lines, and how many labels.
struct PrintItem {
  std::u16string Code;
  SymbologyChoice Chosen;
  std::u16string Name;
  std::u16string Price;
  int Copies = 1;
  // The row's code as the row rule resolved it (the list window's); nothing: resolved from Code
  // and Chosen when drawn.
  std::optional<Symbol> Drawn;
};

struct PrintRequest {
  std::u16string Code;
  SymbologyChoice Chosen;  // the kind the code is drawn as; nothing: by its length
  // The code as the window resolved it (TPrintForm's symbol); nothing: resolved from Code and
  // Chosen when drawn.
  std::optional<Symbol> Drawn;
  LabelSizing Sizing = LabelSizing::Fit;
  double Magnification = 100;  // %
  double ModuleMm = kNominalModuleMm;
  std::u16string Name;
  std::u16string Price;        // as typed; written by PriceLine
  bool DigitalLinkQr = false;  // the GS1 Digital Link QR Code of the same GTIN beside the symbol
  SheetTemplate Sheet;
  int Copies = 1;
  int Start = 0;         // the first free label of the first sheet, from 0
  double OffsetXMm = 0;  // the printer's feed: added to every position on its pages only
  double OffsetYMm = 0;
  // A list's labels, in order, each with its own code, lines and copies (the list window); empty:
  // Code, Name and Price, Copies times. Code, Chosen, Name and Price then hold the first row's.
  std::vector<PrintItem> Items;
  // The label's design (the window's "Modello"): a built-in layout ("disposizione automatica")
  // takes the symbol and lines above, its lines and QR Code as it says; a design with fields
  // draws every label from them, the name and price as the columns "nome" and "prezzo" (1 and 2).
  // Nothing: the layout above as always.
  std::optional<design::LabelDesign> Design;
};

// The design draws its own fields (not the automatic layout).
bool HasFields(const PrintRequest& request);
// The first label of the request as its design draws it, or the field that refuses; for a design
// with fields only.
Error DrawFirstLabel(const PrintRequest& request, double dpi, Drawing* label);

// The request of one row of a list: the request's label settings, the row's content.
PrintRequest ItemRequest(const PrintRequest& request, const PrintItem& item);

// "€ 1,99" for "1,99", "1.99", "€1,99" or "1,99 €"; empty for an empty price; nothing for a price
// that is no amount of money, *why (when given) saying why. The command line's labels write their
// price column through the same routine (util/decimal.h).
std::optional<std::u16string> PriceLine(const std::u16string& typed, std::string* why = nullptr);

// The label settings at dpi (the module becomes whole dots of it) and the content of one label.
LabelSettings SettingsFor(const PrintRequest& request, double dpi);
LabelContent ContentOf(const PrintRequest& request);

// The plan of the request's label at dpi, or why it cannot be drawn (Italian): no EAN number, a
// price that is no amount, a sheet that does not hold, a label too small.
Error PlanRequest(const PrintRequest& request, double dpi, LabelPlan* plan);

// The pages: Copies labels from Start on, at dpi, each handed on as soon as it is full.
Error ComposePages(const PrintRequest& request, double dpi, const PageComposer::PageReady& ready);
Error ComposePages(const PrintRequest& request, double dpi, std::vector<Drawing>* pages);
// How many pages they fill.
int PageCount(const PrintRequest& request);

// "EAN-13 su etichette di 70 × 37 mm: X = 0,339 mm (103 %) a 600 dpi, 8 punti", as the command
// line says it of a sheet.
std::string AchievedLine(const PrintRequest& request, const LabelPlan& plan);
// What the window's line says of the symbol as it is drawn on the label.
struct SymbolCheck {
  std::string Line;  // "Leggibile: … · X …", "Non leggibile: …"; empty: nothing to say
  bool ReaderAvailable = true;  // false: this build reads nothing back, said in the neutral style
  bool Unreadable = false;      // read back and not read as drawn: nothing may be printed
};
// The line of a read-back as the window shows it; the stress passes' summary added when they ran.
SymbolCheck SymbolCheckOf(const readback::Readiness& readiness);
// The symbol as it is drawn on the label, read back with its stress passes, as the command line
// reports a code.
SymbolCheck SymbolReadiness(const PrintRequest& request, const LabelPlan& plan);
// The label's symbol as the page plan draws it, alone; nothing without a resolution.
std::optional<Drawing> LabelSymbol(const PrintRequest& request, const LabelPlan& plan);

// The pages sent to the printer at its resolution, moved by the offset (whole dots), the paper
// size the sheet's. The printer is set up here (page size, margins, full page), not chosen.
Error PrintPages(QPrinter& printer, const PrintRequest& request);

// The same pages, without the printer's offset, as a PDF file written whole or not at all, by the
// page writer the command line's labels take (output/pages.h).
Error ExportPdf(const PrintRequest& request, double dpi, const std::filesystem::path& file);

}  // namespace codicebarre
