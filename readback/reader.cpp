// The reader asked for a kind: its row's formats, the read reported under its kind.
#include "readback/reader.h"

#include "engine/gs1_ai.h"

namespace codicebarre::readback {

std::optional<SymbolRead> ReadSymbol(const GreyView& picture, Symbology kind, bool addOn) {
  const KindRow& row = RowOf(kind);
  const bool gs1 = *row.ReaderIdentifier != '\0';
  const std::optional<FormatRead> read =
      ReadFormats(picture, {row.ReaderFormats, row.ReaderIdentifier, addOn && !gs1});
  if (!read) return std::nullopt;
  SymbolRead out;
  out.Number = read->Content;
  // zxing-cpp 1.4 gives a DataBar Expanded's data as its human-readable line, "(01)…(10)…"; 2
  // as the symbol transmits it. Either is the FNC1 data here.
  if (gs1 && out.Number.starts_with('(')) {
    gs1::ElementString elements;
    if (!gs1::ParseElementString(out.Number, &elements)) out.Number = gs1::FNC1Data(elements);
  }
  out.AddOn = read->AddOn;
  out.Row = read->Row;
  if (gs1) {
    out.Kind = kind;
  } else if (const KindRow* as = RowReadAs(read->Format)) {
    out.Kind = as->Kind;
  }
  return out;
}

}  // namespace codicebarre::readback
