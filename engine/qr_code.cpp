// The only file that speaks to libqrencode.
#include "engine/module_matrix.h"

#if CODICEBARRE_HAVE_QRENCODE
#include <qrencode.h>

#include <memory>
#include <string>
#endif

namespace codicebarre {

bool HaveQrCode() {
  return CODICEBARRE_HAVE_QRENCODE;
}

Error EncodeQrCode([[maybe_unused]] std::string_view text, [[maybe_unused]] ModuleMatrix* out) {
#if !CODICEBARRE_HAVE_QRENCODE
  return Error("I codici QR non sono disponibili in questa versione del programma");
#else
  if (text.empty()) return Error("QR Code: nessun dato da codificare");
  const std::string zeroEnded(text);
  if (zeroEnded.find('\0') != std::string::npos)
    return Error("QR Code: i dati contengono un carattere nullo");
  // Version 0: the smallest that holds the data.
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(
      QRcode_encodeString(zeroEnded.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
  if (!code) return Error("QR Code: dati troppo lunghi per un simbolo QR");
  ModuleMatrix m;
  m.Width = m.Height = code->width;
  const std::size_t n =
      static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width);
  m.Dark.resize(n);
  // Bit 0 of each byte: the module is dark.
  for (std::size_t i = 0; i < n; ++i) m.Dark[i] = code->data[i] & 1;
  *out = std::move(m);
  return {};
#endif
}

}  // namespace codicebarre
