// "Peso variabile": an in-store EAN-13 of prefix 2 holding an item code and a price or weight,
// split by the layout in use (engine/variable_measure.h), drawn as EAN-13.
#include "engine/variable_measure.h"
#include "engine/book_number.h"
#include "engine/settings.h"
#include "engine/symbology/rows.h"
#include "util/unicode.h"

namespace codicebarre::kinds {
namespace {

BookNumber ReadTyped(std::u16string_view typed) {
  gs1::VmReading r = gs1::ReadVmCode(ToUtf8(typed));
  BookNumber b;
  b.Ean = FromUtf8(r.Digits);
  b.Ean.resize(13, u'0');
  b.Refusal = std::move(r.Refusal);
  b.Warning = std::move(r.Warning);
  return b;
}

void Parts(std::u16string_view main, std::u16string_view, bool, SymbolParts& parts) {
  parts.Digits = ReadTyped(main).Ean;
}

std::string ReadBack(std::string_view typed, std::string_view read) {
  return gs1::VmReadBack(typed, read);
}

}  // namespace

const KindRow kVariableMeasure{.Kind = Symbology::VariableMeasure,
                               .Name = "Peso variabile",
                               .Option = "variable-measure",
                               .Range = {kNominalModuleMm, kMinModuleMm, kMaxModuleMm},
                               .Form = SymbolForm::Ean13,
                               .ReadBook = ReadTyped,
                               .Parts = Parts,
                               .ReaderFormats = "EAN-13|UPC-A",
                               .Graded = LinearCode::Ean13,
                               .LeastLeftMargin = 11,
                               .LeastRightMargin = 7,
                               .TakesItem = true,
                               .OnLabels = true,
                               .Describe = ReadBack};

}  // namespace codicebarre::kinds
