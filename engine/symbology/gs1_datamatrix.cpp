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

// The same symbol carrying the GS1 Digital Link address, as GS1 asks for Digital Link: no FNC1
// in first position, so it reads back with no GS1 flag (]d1). -s gs1-datamatrix --content dl on
// the command line; the window's "Tipo" has it as a kind of its own.
const KindRow kDataMatrixDigitalLink{
    .Kind = Symbology::DataMatrixDigitalLink,
    .Name = "DataMatrix (Digital Link)",
    .Option = "datamatrix-dl",
    .Range = {kMatrixNominalModuleMm, kMatrixMinModuleMm, kMatrixMaxModuleMm},
    .ReadContent = ReadDigitalLinkMatrixContent,
    .Paint = PaintDigitalLinkMatrix,
    .Parts = Gs1Parts,
    .ReaderFormats = "DataMatrix",
    .ReaderIdentifier = "]d1",
    .ReadsAddress = true,
    .ShowsElementString = true,
    .GradedMatrix = MatrixCode::DataMatrix,
    .LeastLeftMargin = kDataMatrixQuietZone,
    .LeastRightMargin = kDataMatrixQuietZone,
    .TakesResolver = true,
    .OnLabels = true,
    .LabelCut = LabelBarCut::None};

}  // namespace codicebarre::kinds
