// ITF-14: 13 or 14 digits, a GTIN, in Interleaved 2 of 5 with bearer bars (engine/gs1_symbols.h).
#include "engine/gs1_symbols.h"
#include "engine/symbology/rows.h"

namespace codicebarre::kinds {

const KindRow kItf14{.Kind = Symbology::Itf14,
                     .Name = "ITF-14",
                     .Option = "itf-14",
                     .Range = {kItf14NominalModuleMm, kItf14MinModuleMm, kItf14MaxModuleMm},
                     .ReadContent = ReadItf14Content,
                     .Paint = PaintItf14,
                     .ThirteenDigitsWhole = true,
                     .FullLength = 14,
                     .Parts = Gs1Parts,
                     .ReaderFormats = "ITF",
                     .ReaderIdentifier = "]I1",
                     .ReadsAddress = false,
                     .ShowsElementString = false,
                     .Graded = LinearCode::Itf,
                     .LeastLeftMargin = kLinearQuietZone,
                     .LeastRightMargin = kLinearQuietZone,
                     .TakesResolver = false,
                     .TakesBearer = true,
                     .OnLabels = true,
                     .LabelCut = LabelBarCut::Millimetres,
                     .LeastLabelBarsMm = kLabelLeastCartonBarsMm};

}  // namespace codicebarre::kinds
