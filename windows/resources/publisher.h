#pragma once
// Everything about the publisher in one place. The texts and web addresses come from the build's
// configuration file (cmake/publisher.cmake, replaceable by a distributor) and are compiled in;
// the pictures are built-in resources.
#include <array>
#include <string>
#include <string_view>

#include "windows/resources/publisher_config.h"

namespace codicebarre::publisher {

inline constexpr std::u16string_view kName = config::kName;
inline constexpr std::u16string_view kTagLine = config::kTagLine;
// Empty when not configured: then no telephone is shown, and the logo opens the information
// window instead of a web page.
inline constexpr std::u16string_view kTelephone = config::kTelephone;
inline constexpr std::u16string_view kWebAddress = config::kWebAddress;

struct Tile {
  std::u16string_view picture;      // Qt resource path of the product picture
  std::u16string_view name;         // as the picture shows it
  std::u16string_view description;  // one line
  std::u16string_view url;          // empty: the tile opens the information window (the
                                    // "Etichette" tile: the print window)
};

inline constexpr std::array<Tile, 5> kTiles = {{
    {u":/codicebarre/tiles/tile1.png", config::kTileName[0], config::kTileDescription[0],
     config::kTileAddress[0]},
    {u":/codicebarre/tiles/tile2.png", config::kTileName[1], config::kTileDescription[1],
     config::kTileAddress[1]},
    {u":/codicebarre/tiles/tile3.png", config::kTileName[2], config::kTileDescription[2],
     config::kTileAddress[2]},
    {u":/codicebarre/tiles/tile4.png", config::kTileName[3], config::kTileDescription[3],
     config::kTileAddress[3]},
    {u":/codicebarre/tiles/tile5.png", config::kTileName[4], config::kTileDescription[4],
     config::kTileAddress[4]},
}};

// "codicebarre - <tag line>", then " - Tel. <number>" and " - <address>" where configured.
std::u16string WindowCaption();
// An invitation to the publisher's site, or to the information window when there is none.
std::u16string LogoHint();
// "Name - description"
std::u16string TileHint(const Tile& tile);

// Built-in pictures (Qt resource paths).
inline constexpr std::u16string_view kLogoPicture = u":/codicebarre/logo.png";
inline constexpr std::u16string_view kDownloadBadge = u":/codicebarre/download.png";
inline constexpr std::u16string_view kProgramIcon = u":/codicebarre/icon.png";
inline constexpr std::u16string_view kGlyphCrea = u":/codicebarre/glyphs/crea.png";
inline constexpr std::u16string_view kGlyphChiudi = u":/codicebarre/glyphs/chiudi.png";
inline constexpr std::u16string_view kGlyphInfo = u":/codicebarre/glyphs/info.png";
inline constexpr std::u16string_view kGlyphCopia = u":/codicebarre/glyphs/copia.png";
inline constexpr std::u16string_view kGlyphSalva = u":/codicebarre/glyphs/salva.png";
inline constexpr std::u16string_view kGlyphStampa = u":/codicebarre/glyphs/stampa.png";

}  // namespace codicebarre::publisher
