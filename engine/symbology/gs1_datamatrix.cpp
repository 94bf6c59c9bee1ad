// GS1 DataMatrix: a GS1 element string in ECC 200 (engine/data_matrix.cpp).
#include "engine/gs1_symbols.h"
#include "engine/symbology/rows.h"

namespace codicebarre::kinds {

const KindRow kGs1DataMatrix{
    .Kind = Symbology::Gs1DataMatrix,
    .Name = "GS1 DataMatrix",
    .Option = "gs1-datamatrix",
    .Range = {kMatrixNominalModuleMm, kMatrixMinModuleMm, kMatrixMaxModuleMm},
    .ReadContent = ReadElementStringContent,
    .Paint = PaintDataMatrix,
    .Parts = Gs1Parts,
    .ReaderFormats = "DataMatrix",
    .ReaderIdentifier = "]d2",
    .ReadsAddress = false,
    .ShowsElementString = true,
    .GradedMatrix = MatrixCode::DataMatrix,
    .LeastLeftMargin = kDataMatrixQuietZone,
    .LeastRightMargin = kDataMatrixQuietZone,
    .TakesResolver = false,
    .TakesBearer = false,
    .ChoosesContent = true,
    .ElementStringContent = true,
    .OnLabels = true,
    .LabelCut = LabelBarCut::None};

}  // namespace codicebarre::kinds
