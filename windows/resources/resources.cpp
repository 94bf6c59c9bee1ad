// The publisher's composed texts. The pictures themselves are linked in by qt_add_resources as
// an object library, so no Q_INIT_RESOURCE call is needed.
#include "windows/resources/publisher.h"

namespace codicebarre::publisher {

std::u16string WindowCaption() {
  std::u16string caption(kName);
  if (!kTagLine.empty()) caption.append(u" - ").append(kTagLine);
  if (!kTelephone.empty()) caption.append(u" - Tel. ").append(kTelephone);
  if (!kWebAddress.empty()) caption.append(u" - ").append(kWebAddress);
  return caption;
}

std::u16string LogoHint() {
  std::u16string hint(kWebAddress.empty() ? u"Informazioni su " : u"Visita il sito di ");
  return hint.append(kName);
}

std::u16string TileHint(const Tile& tile) {
  return std::u16string(tile.name).append(u" - ").append(tile.description);
}

}  // namespace codicebarre::publisher
