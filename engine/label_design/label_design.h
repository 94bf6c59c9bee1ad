#pragma once
// A label design: the label's size and fields placed on it in millimetres, each with where its
// text comes from (a list column by title or number, fixed text, the row's symbol, a counter,
// today's date) and its look. A plain value that the command line and a window alike fill, check
// field by field, save as a small JSON file (.etichetta) and draw, label after label, into the
// drawings PageComposer puts on pages. No window, no file format of pages here.
//
// The file, UTF-8 JSON:
//   { "versione": 1, "nome": "Scaffale", "larghezza": 70, "altezza": 37, "raggio": 2,
//     "campi": [
//       { "tipo": "simbolo", "x": 5, "y": 3, "larghezza": 60, "altezza": 22 },
//       { "tipo": "testo", "x": 2, "y": 27, "larghezza": 66, "altezza": 4, "colonna": "nome",
//         "punti": 9, "grassetto": true, "allineamento": "centro", "a_capo": true },
//       { "tipo": "prezzo", ..., "colonna": 3 },
//       { "tipo": "data", ..., "giorni": 30, "prima": "da consumarsi preferibilmente entro il " },
//       { "tipo": "contatore", ..., "inizio": 1, "passo": 1, "cifre": 6, "per_copia": true },
//       { "tipo": "linea", ..., "spessore": 0.3 }, { "tipo": "riquadro", ... },
//       { "tipo": "qr_gs1", ... },
//       { "tipo": "simbolo", ..., "simbologia": "gs1-128", "ai": "00" } ] }
// Lengths in millimetres, "punti" in typographic points. "colonna" is a list column's title (as
// its header row writes it) or its number from 1; "testo" a fixed text. A design saved by the
// program "disposizione": "automatica" lays out the symbol, the name and the price as the
// labels always were. Keys the program does not know are kept and written back, and ignored; a
// newer "versione" is refused.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/drawing.h"
#include "engine/page.h"
#include "util/error.h"

namespace codicebarre::design {

inline constexpr int kDesignVersion = 1;

// DigitalLink: the second symbol, the GS1 Digital Link QR Code (or, "simbologia":
// "gs1-datamatrix", DataMatrix) of the row's GTIN, or of its element string's AIs (Ais).
enum class FieldKind { Symbol, Text, Price, Date, Counter, Line, Frame, DigitalLink };
enum class Align { Left, Centre, Right };

// "simbolo", "testo", "prezzo", "data", "contatore", "linea", "riquadro", "qr_gs1"
const char* FieldKindName(FieldKind kind);

struct Field {
  FieldKind Kind = FieldKind::Text;
  double LeftMm = 0;  // the field's box in the label, from its top-left corner
  double TopMm = 0;
  double WidthMm = 10;
  double HeightMm = 5;
  // Where the text comes from: a column (title or number from 1), else the fixed Text. The
  // symbol field takes the row's code and kind; a date without a column is today + Days.
  std::string Column;
  // The data of these AIs ("00", or "02,37,10,15") of the row's element string: a text shows the
  // data ("(00) 3761…"), or its Text as a title when the row has one of them; a symbol draws the
  // element string of them. A row without any leaves the field empty (a symbol: refused).
  std::string Ais;
  // A symbol's kind ("gs1-128"), empty for the row's.
  std::string Symbology;
  std::string Text;
  std::string Before;  // written before the value: "Lotto ", "da consumarsi … entro il "
  // The look of text.
  double SizePt = 10;
  bool Bold = false;
  Align Alignment = Align::Left;
  int Rotation = 0;   // degrees: only 0 is drawn yet
  bool Wrap = false;  // into the box's lines; else one line, shrunk to fit and cut with "…"
  // Date: today + Days when no column.
  int Days = 0;
  // Counter: its first value and step, its digits (zeros in front), and whether each copy of a
  // label takes the next value or each label (row) does.
  long long Start = 1;
  long long Step = 1;
  int Digits = 0;
  bool PerCopy = true;
  // Line and frame: the stroke. A line runs along the longer side of its box.
  double StrokeMm = 0.3;
  // Keys of the file the program does not know, as written (JSON), kept for saving back.
  std::vector<std::pair<std::string, std::string>> Unknown;
  friend bool operator==(const Field&, const Field&) = default;
};

struct LabelDesign {
  std::string Name;
  double WidthMm = 70;
  double HeightMm = 37;
  double CornerMm = 0;
  // The labels' own layout (symbol, name, price) as the command line and the print window
  // always drew them; the fields are then not used.
  bool Automatic = false;
  int AutomaticLines = 2;    // text lines under the symbol (the list's text columns), 0 to 2
  bool AutomaticQr = false;  // the GS1 Digital Link QR Code beside an EAN/UPC
  std::vector<Field> Fields;
  std::vector<std::pair<std::string, std::string>> Unknown;
  friend bool operator==(const LabelDesign&, const LabelDesign&) = default;
};

// A message of the design's check: the field it is about (from 0; nothing for the design
// itself) and what is wrong, in Italian.
struct Problem {
  std::optional<std::size_t> FieldIndex;
  std::string Message;
};
// Every problem of the design: sizes that are not positive, a field outside the label, a size in
// points outside 4-72, a rotation that is not 0 (the others are not drawn yet), a counter's step
// of 0 or digits beyond 18, a field without its source.
std::vector<Problem> Check(const LabelDesign& design);
// What is drawn but against GS1's advice: a second symbol whose box (the 2D symbol with its
// quiet zone lies within it) reaches farther than 50 mm from the centre of the EAN/UPC's box,
// GS1's rule for 2D symbols beside the EAN/UPC in retail.
std::vector<Problem> Warnings(const LabelDesign& design);
inline constexpr double kSecondSymbolReachMm = 50;
// "campo 2 (testo): …" / the message alone.
std::string Describe(const Problem& problem, const LabelDesign& design);

// The file's text, and the design read from one; the error names the key, the field and why.
std::string ToJson(const LabelDesign& design);
Error FromJson(std::string_view text, LabelDesign* design);

// The built-in designs by name: "standard" (symbol, name, price as always), "simbolo" (the
// symbol alone), "ean-qr" (the EAN with its GS1 Digital Link QR Code beside), for a label of
// that size; "logistica", GS1's logistic label on A6 (105 × 148 mm): the SSCC (00) in its own
// GS1-128, the other AIs ((02)+(37) or (01), (10), (15)/(17)) in another, their data in text
// blocks above with the sender from the list's second column.
std::vector<std::string> BuiltInNames();
bool BuiltIn(std::string_view name, double widthMm, double heightMm, LabelDesign* design);

// One label's data: the row's code and kind, its cells and the list's titles, the copy's counter
// value, today as year, month, day.
struct RowData {
  std::u16string Code;
  SymbologyChoice Chosen;
  std::vector<std::string> Cells;   // UTF-8
  std::vector<std::string> Titles;  // the header row's, or empty
  long long Counter = 0;
  int Year = 2000, Month = 1, Day = 1;
};

// The counter's value for label (row) `label` and copy `copy` (both from 0) of a field; copies:
// how many each row has.
long long CounterValue(const Field& field, long long label, long long copy, int copies,
                       std::optional<long long> start = std::nullopt,
                       std::optional<long long> step = std::nullopt);

// The label drawn from the design (its fields in order): nothing of any field outside its box.
// A field that cannot be drawn (a column the row has not, a price that is no amount, a symbol its
// box cannot hold) gives the error naming the field. settings: the symbol's module, resolution
// and GS1 choices (its text lines are not used).
// symbols, when given, gets each symbol drawn (main and second) as planned in its box, for the
// read-back.
struct PlacedSymbol {
  std::size_t FieldIndex = 0;
  LabelPlan Plan;
  LabelContent Content;
};
Error DrawDesign(const LabelDesign& design, const RowData& row, const LabelSettings& settings,
                 Drawing* label, std::vector<PlacedSymbol>* symbols = nullptr);

}  // namespace codicebarre::design
