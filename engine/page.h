#pragma once
// Pages of labels: sheet templates, what goes on one label, and labels placed at their cells on
// a page. A page is a drawing list in millimetres like any other, so every output that writes a
// drawing writes a page; nothing here knows a file format or a window.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/drawing.h"
#include "engine/gs1_ai.h"
#include "engine/settings.h"
#include "engine/symbology/resolve.h"
#include "util/error.h"

namespace codicebarre {

// A further grid of the same labels on a sheet: its cells follow the first grid's.
struct SheetGrid {
  int Columns = 1;
  int Rows = 1;
  double LeftMm = 0;
  double TopMm = 0;
  double PitchXMm = 0;
  double PitchYMm = 0;
};

// A sheet of labels in a grid, or a roll label (one label on a page of its own size). Every
// measure is in millimetres: the left and top margins reach the first label's edges, the pitch
// is the distance from one label's edge to the next one's (the label plus the gap).
struct SheetTemplate {
  std::string Name;  // "3x8-70x37"; empty for a custom sheet or a roll label
  double PageWidthMm = 210;
  double PageHeightMm = 297;
  int Columns = 1;
  int Rows = 1;
  double LabelWidthMm = 0;
  double LabelHeightMm = 0;
  double LeftMm = 0;
  double TopMm = 0;
  double PitchXMm = 0;
  double PitchYMm = 0;

  // A maker's sheet laid out in parts (glabels' several layouts of one label).
  std::vector<SheetGrid> MoreGrids;

  int LabelsPerPage() const;
  // The cell of label index (from 0, row by row), on the page.
  Box Cell(int index) const;
};

// "3×8 – 70×37 mm"
std::string SheetTitle(const SheetTemplate& sheet);
// The templates --list-sheets shows, in that order.
const std::vector<SheetTemplate>& SheetTemplates();
// The template of that name (any case), or nothing.
const SheetTemplate* FindSheet(std::string_view name);
// One label of that size per page of the same size.
SheetTemplate RollTemplate(double widthMm, double heightMm);

// A grid lays its labels inside the page, and labels do not overlap, within this much: label
// makers round their figures (3 × 70.1 mm is 0.3 mm wider than A4; 63.6 × 46.8 mm labels are
// given a vertical pitch of 46.7 mm).
inline constexpr double kSheetToleranceMm = 0.5;
// Why the sheet cannot be printed (Italian, with the numbers): sizes that are not positive, a
// pitch smaller than the label, a grid beyond the page.
Error CheckSheet(const SheetTemplate& sheet);

// How labels are drawn.
struct LabelSettings {
  // The symbol's module as asked (--x, --magnification); nothing: the largest one inside 80-200 %
  // that fits the label.
  std::optional<double> ModuleMm;
  // The device's resolution: the module becomes whole dots of it, and the symbol is placed on its
  // dots. Nothing: exact millimetres.
  std::optional<double> Dpi;
  double ReductionMm = 0;  // every bar this much narrower
  int TextLines = 0;       // text lines under the symbol, 0 to 2
  // The last line this many times the others' size (1 to 2): the print window's price above its
  // name's size; on a label without room for it, every line at one size.
  double LastLineScale = 1;
  // A GS1 Digital Link QR Code of the same GTIN beside the symbol, on the right, at the resolver.
  bool DigitalLinkQr = false;
  std::string Resolver = std::string(gs1::kDefaultResolver);
  // The GS1 symbols' own choices (ITF-14's bearer bars, the 2D symbols' content and resolver).
  Gs1Options Gs1;
};

// The QR Code beside an EAN/UPC symbol: X of 0,495 mm (whole dots inside 0,396-0,990 with a
// resolution), 2 mm from the symbol's light margin.
inline constexpr double kLabelQrModuleMm = 0.495;
inline constexpr double kLabelQrGapMm = 2;

// Nothing is drawn closer than this to a label's edge.
inline constexpr double kLabelEdgeMm = 0.5;
// Text lines: the em size they are written at when the label has room, the least they shrink to.
inline constexpr double kTextEmMm = 3.0;
inline constexpr double kMinTextEmMm = 1.8;

// The layout of one kind of symbol on one size of label: decided once per run, not per label.
struct LabelPlan {
  double LabelWidthMm = 0;
  double LabelHeightMm = 0;
  double ModuleMm = 0;  // the module drawn
  int ModuleDots = 0;   // with a resolution: the module in its dots; 0 without
  // Set when the label is too short for the bars' nominal height at any module its resolution
  // allows: the ordinary bars cut to this, never below their height at 80 %.
  std::optional<double> BarHeightMm;
  std::optional<double> Dpi;  // as in the settings
  double ReductionMm = 0;
  double SymbolWidthMm = 0;   // with its light margins
  double SymbolHeightMm = 0;  // bars and digits
  double SymbolLeftMm = 0;    // the symbol's box (light margins included) in the label
  double SymbolTopMm = 0;
  int TextLines = 0;
  double LastLineScale = 1;  // as in the settings
  double TextEmMm = 0;   // the text lines' size before any shrinking to fit a line (the last one
                         // LastLineScale times it)
  double TextTopMm = 0;  // the first text line's top in the label
  // With LabelSettings::DigitalLinkQr: the QR Code's box (quiet zone included) in the label, its
  // module, its address.
  bool Qr = false;
  double QrLeftMm = 0;
  double QrTopMm = 0;
  double QrSideMm = 0;
  double QrModuleMm = 0;
  int QrModuleDots = 0;  // with a resolution
  std::string Resolver;
  Gs1Options Gs1;  // as in the settings
};

// The plan for symbols like code's on labels of that size, by its kind's own rules (its X range,
// and how far its bars may be shortened: KindRow::LabelCut); a label too small for the symbol at
// its least X with its text lines is refused with the size it needs, an asked module that does
// not fit likewise.
// chosen: the kind the code is drawn as (nothing: by its length).
Error PlanLabel(double labelWidthMm, double labelHeightMm, const LabelSettings& settings,
                const std::u16string& code, LabelPlan* plan, SymbologyChoice chosen = std::nullopt);
// The same for a symbol already resolved.
Error PlanLabel(double labelWidthMm, double labelHeightMm, const LabelSettings& settings,
                const Symbol& symbol, LabelPlan* plan);

// What one label shows: the code and up to two text lines (name, price).
struct LabelContent {
  std::u16string Code;
  std::u16string Lines[2];
  SymbologyChoice Chosen = std::nullopt;  // the kind the code is drawn as; nothing: by its length
};

// The label in millimetres from its top-left corner: the symbol in the GS1 layout, the text
// lines centred under it in the built-in sans face, each shrunk to fit the label's width (to
// kMinTextEmMm) and then cut with "…". The text runs are marked AsText.
Drawing DrawLabel(const LabelPlan& plan, const LabelContent& content);
// The same with the content's code already resolved (its Code and Chosen are the content's).
Drawing DrawLabel(const LabelPlan& plan, const LabelContent& content, const Symbol& symbol);

// An empty page of that size in millimetres.
Drawing NewPage(double widthMm, double heightMm);
// Copies the drawing onto the page with its top-left corner at (leftMm, topMm), scaled to
// millimetres. Bars keep their mark, so the page's reduction (in mm) narrows them.
void PlaceDrawing(Drawing& page, const Drawing& drawing, double leftMm, double topMm);

// Fills pages label after label, in list order: each page is handed on as soon as it is full (or
// at the end), so a list of any length takes one page's memory.
class PageComposer {
 public:
  using PageReady = std::function<Error(const Drawing& page)>;
  // start: the first free label on the first sheet (from 0).
  PageComposer(SheetTemplate sheet, LabelSettings settings, int start, PageReady ready);

  // Draws the label into the next cell; copies times. A code the plan refuses (a label too small)
  // gives its error and takes no cell.
  Error Add(const LabelContent& content, int copies = 1);
  // The same with the content's code already resolved (a list row's, by the row rule): nothing
  // resolves its text again.
  Error Add(const LabelContent& content, const Symbol& symbol, int copies = 1);
  // Puts a label drawn elsewhere (a label design's) into the next cell, its corner on the device's
  // dots with a resolution.
  Error AddDrawn(const Drawing& label);
  // Leaves the next cells empty (a list row that could not be drawn, copies times); where the first
  // one is, from 1, for the report.
  struct Skipped {
    int page = 0;
    int cell = 0;
  };
  Error Skip(int copies, Skipped* where);
  // Hands on the last page, if any label or empty cell is on it (an empty list gives no page).
  Error Finish();

  int PagesDone() const { return pages_; }
  int LabelsDrawn() const { return labels_; }

  // The plan Add draws code's symbol with (one per size of symbol, made at its first code), or
  // the error Add would give. The pointer holds until the next plan is made.
  Error Plan(const std::u16string& code, const LabelPlan** plan,
             SymbologyChoice chosen = std::nullopt);
  Error Plan(const Symbol& symbol, const LabelPlan** plan);

 private:
  Error Advance();  // moves to the next cell, handing on a full page

  SheetTemplate sheet_;
  LabelSettings settings_;
  PageReady ready_;
  Drawing page_;
  int cell_ = 0;
  bool pageUsed_ = false;
  int pages_ = 0;
  int labels_ = 0;
  // By the symbol's form, its add-on's length and its line's above.
  std::vector<std::pair<std::array<std::size_t, 4>, LabelPlan>> plans_;
};

// Text in the built-in sans face, in ems: a character's advance, a text's width, and the text as
// it is when it fits in roomEm, else cut at a character (blanks before the cut dropped) with "…"
// after, the whole within roomEm. Labels' lines and designs' text fields measure with these.
double SansAdvance(char32_t c);
double SansWidthEm(std::u16string_view text);
std::u16string CutToWidthEm(std::u16string text, double roomEm);

}  // namespace codicebarre
