#include <algorithm>

#include "engine/symbology/rows.h"

namespace codicebarre {
namespace {
constexpr const KindRow* kTable[] = {
    &kinds::kEan13,
    &kinds::kEan8,
    &kinds::kUpcA,
    &kinds::kUpcE,
    &kinds::kIsbn,
    &kinds::kIssn,
    &kinds::kIsmn,
    &kinds::kVariableMeasure,
    &kinds::kItf14,
    &kinds::kGs1_128,
    &kinds::kGs1Qr,
    &kinds::kGs1DataMatrix,
    &kinds::kDataMatrixDigitalLink,
    &kinds::kDataBar,
    &kinds::kDataBarTruncated,
    &kinds::kDataBarStacked,
    &kinds::kDataBarStackedOmni,
};
}  // namespace

std::span<const KindRow* const> Kinds() {
  return kTable;
}

const KindRow& RowOf(Symbology kind) {
  for (const KindRow* row : kTable)
    if (row->Kind == kind) return *row;
  return kinds::kEan13;
}

std::size_t FullLengthFor(SymbologyChoice kind, std::size_t has) {
  if (kind) return RowOf(*kind).FullLength;
  std::size_t least = 0;
  for (const KindRow* row : kTable)
    if (row->Automatic && row->FullLength >= has && (!least || row->FullLength < least))
      least = row->FullLength;
  return least;
}

const KindRow* RowReadAs(std::string_view format) {
  for (const KindRow* row : kTable)
    if (!row->IsGs1() && format == row->ReadAs) return row;
  return nullptr;
}

namespace kinds {
void Gs1Parts(std::u16string_view, std::u16string_view code, bool, SymbolParts& parts) {
  parts.Digits = std::u16string(code);
  parts.AddOn.clear();
}
}  // namespace kinds

}  // namespace codicebarre
