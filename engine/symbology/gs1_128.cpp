// GS1-128: a GS1 element string in Code 128 with FNC1 (engine/code128.h, engine/gs1_symbols.h).
#include "engine/gs1_symbols.h"
#include "engine/symbology/rows.h"

namespace codicebarre::kinds {

const KindRow kGs1_128{.Kind = Symbology::Gs1_128,
                       .Name = "GS1-128",
                       .Option = "gs1-128",
                       .Range = {kGs1_128NominalModuleMm, kGs1_128MinModuleMm, kGs1_128MaxModuleMm},
                       .ReadContent = ReadGs1_128Content,
                       .Paint = PaintGs1_128,
                       .Parts = Gs1Parts,
                       .ReaderFormats = "Code128",
                       .ReaderIdentifier = "]C1",
                       .ReadsAddress = false,
                       .ShowsElementString = true,
                       .Graded = LinearCode::Code128,
                       .LeastLeftMargin = kLinearQuietZone,
                       .LeastRightMargin = kLinearQuietZone,
                       .TakesResolver = false,
                       .TakesBearer = false,
                       .OnLabels = true,
                       .LabelCut = LabelBarCut::Millimetres,
                       .LeastLabelBarsMm = kLabelLeastCartonBarsMm};

}  // namespace codicebarre::kinds
