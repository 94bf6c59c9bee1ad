// GS1 QR Code: a GS1 Digital Link address built from an element string (engine/qr_code.cpp).
#include "engine/gs1_symbols.h"
#include "engine/symbology/rows.h"

namespace codicebarre::kinds {

const KindRow kGs1Qr{.Kind = Symbology::Gs1Qr,
                     .Name = "GS1 QR Code",
                     .Option = "gs1-qr",
                     .Range = {kMatrixNominalModuleMm, kMatrixMinModuleMm, kMatrixMaxModuleMm},
                     .ReadContent = ReadDigitalLinkContent,
                     .Paint = PaintQrCode,
                     .Parts = Gs1Parts,
                     .ReaderFormats = "QRCode",
                     .ReaderIdentifier = "]Q1",
                     .ReadsAddress = true,
                     .ShowsElementString = true,
                     .GradedMatrix = MatrixCode::QrCode,
                     .LeastLeftMargin = kQrQuietZone,
                     .LeastRightMargin = kQrQuietZone,
                     .TakesResolver = true,
                     .TakesBearer = false,
                     .ChoosesContent = true,
                     .DigitalLinkByDefault = true,
                     .OnLabels = true,
                     .LabelCut = LabelBarCut::None};

}  // namespace codicebarre::kinds
