// EAN-13, UPC-A and EAN-8 (engine/encoder.h draws them; their add-ons engine/addon.cpp).
#include "engine/settings.h"
#include "engine/symbology/rows.h"

namespace codicebarre::kinds {
namespace {
constexpr ModuleRange kEanUpcRange{kNominalModuleMm, kMinModuleMm, kMaxModuleMm};

void AsTyped(std::u16string_view main, std::u16string_view, bool, SymbolParts& parts) {
  parts.Digits = std::u16string(main);
}

void UpcAParts(std::u16string_view main, std::u16string_view, bool upcAsUpc, SymbolParts& parts) {
  if (upcAsUpc) {
    parts.Form = SymbolForm::UpcA;
    parts.Digits = std::u16string(main);
  } else {
    parts.Digits = u"0" + std::u16string(main);
  }
}
}  // namespace

const KindRow kEan13{.Kind = Symbology::Ean13,
                     .Name = "EAN-13",
                     .Option = "ean-13",
                     .Range = kEanUpcRange,
                     .Form = SymbolForm::Ean13,
                     .Lengths = {13, 13},
                     .LengthRule = "servono 13 cifre",
                     .TakesAddOn = true,
                     .FullLength = 13,
                     .Parts = AsTyped,
                     .ReaderFormats = "EAN-13|UPC-A",
                     .ReadAs = "EAN-13",
                     .Graded = LinearCode::Ean13,
                     .LeastLeftMargin = 11,
                     .LeastRightMargin = 7,
                     .OnLabels = true,
                     .Automatic = true};

// Drawn as the EAN-13 symbol with a leading 0 under "Automatico", or in a layout of its own;
// the grade asks 9X on the left (UPC-A's) and 7X on the right (the EAN-13's) of either.
const KindRow kUpcA{.Kind = Symbology::UpcA,
                    .Name = "UPC-A",
                    .Option = "upc-a",
                    .Range = kEanUpcRange,
                    .Form = SymbolForm::Ean13,
                    .OwnLayout = SymbolForm::UpcA,
                    .Lengths = {12, 12},
                    .LengthRule = "servono 12 cifre",
                    .TakesAddOn = true,
                    .FullLength = 12,
                    .Parts = UpcAParts,
                    .ReaderFormats = "EAN-13|UPC-A",
                    .ReadAs = "UPC-A",
                    .Graded = LinearCode::Ean13,
                    .LeastLeftMargin = 9,
                    .LeastRightMargin = 7,
                    .OnLabels = true,
                    .Automatic = true};

const KindRow kEan8{.Kind = Symbology::Ean8,
                    .Name = "EAN-8",
                    .Option = "ean-8",
                    .Range = kEanUpcRange,
                    .Form = SymbolForm::Ean8,
                    .Lengths = {8, 8},
                    .LengthRule = "servono 8 cifre",
                    .FullLength = 8,
                    .Parts = AsTyped,
                    .ReaderFormats = "EAN-8",
                    .ReadAs = "EAN-8",
                    .Graded = LinearCode::Ean8,
                    .LeastLeftMargin = 7,
                    .LeastRightMargin = 7,
                    .OnLabels = true,
                    .Automatic = true};

}  // namespace codicebarre::kinds
