// The only file that speaks to libdmtx.
#include "engine/module_matrix.h"

#if CODICEBARRE_HAVE_DMTX
#include <dmtx.h>

#include <memory>
#include <string>
#endif

namespace codicebarre {

bool HaveDataMatrix() {
  return CODICEBARRE_HAVE_DMTX;
}

Error EncodeGs1DataMatrix([[maybe_unused]] std::string_view data,
                          [[maybe_unused]] ModuleMatrix* out) {
#if !CODICEBARRE_HAVE_DMTX
  return Error("I codici GS1 DataMatrix non sono disponibili in questa versione del programma");
#else
  if (data.empty()) return Error("GS1 DataMatrix: nessun dato da codificare");
  std::unique_ptr<DmtxEncode, void (*)(DmtxEncode*)> enc(
      dmtxEncodeCreate(), [](DmtxEncode* e) { dmtxEncodeDestroy(&e); });
  if (!enc) return Error("GS1 DataMatrix: memoria esaurita");
  // One pixel per module and no margin: the image is the module matrix. libdmtx encodes the
  // FNC1 character as FNC1 in the ASCII scheme, which also packs digit pairs.
  dmtxEncodeSetProp(enc.get(), DmtxPropModuleSize, 1);
  dmtxEncodeSetProp(enc.get(), DmtxPropMarginSize, 0);
  dmtxEncodeSetProp(enc.get(), DmtxPropScheme, DmtxSchemeAscii);
  dmtxEncodeSetProp(enc.get(), DmtxPropSizeRequest, DmtxSymbolSquareAuto);
  dmtxEncodeSetProp(enc.get(), DmtxPropFnc1, 0x1D);
  std::string bytes = "\x1D" + std::string(data);
  if (dmtxEncodeDataMatrix(enc.get(), static_cast<int>(bytes.size()),
                           reinterpret_cast<unsigned char*>(bytes.data())) != DmtxPass ||
      enc->image == nullptr)
    return Error("GS1 DataMatrix: dati troppo lunghi per un simbolo DataMatrix quadrato");
  DmtxImage* image = enc->image;
  const int width = dmtxImageGetProp(image, DmtxPropWidth);
  const int height = dmtxImageGetProp(image, DmtxPropHeight);
  const int rowBytes = dmtxImageGetProp(image, DmtxPropRowSizeBytes);
  const int pixelBytes = dmtxImageGetProp(image, DmtxPropBytesPerPixel);
  ModuleMatrix m;
  m.Width = width;
  m.Height = height;
  m.Dark.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // The pixel rows from the top; a dark module is 0.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      m.Dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(x)] =
          image->pxl[static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes) +
                     static_cast<std::size_t>(x) * static_cast<std::size_t>(pixelBytes)] < 128;
  *out = std::move(m);
  return {};
#endif
}

}  // namespace codicebarre
