#pragma once
// Everything about the publisher that whoever ships the program changes: one place.
// The values below are PLACEHOLDERS, marked as such, to be replaced before shipping.
#include <array>
#include <string_view>

namespace codicebarre::publisher {

inline constexpr std::u16string_view kName = u"Editore (segnaposto)";
inline constexpr std::u16string_view kTelephone = u"+39 000 000 0000";
inline constexpr std::u16string_view kWebAddress = u"https://www.example.com/";

// Hint of the publisher's logo on the main window.
inline constexpr std::u16string_view kLogoHint =
    u"Visita il sito di Editore (segnaposto) per altri programmi";

struct Tile {
  std::u16string_view picture;  // Qt resource path of the product picture
  std::u16string_view hint;     // "Nome - descrizione"
  std::u16string_view url;
};

inline constexpr std::array<Tile, 5> kTiles = {{
    {u":/codicebarre/tiles/tile1.png", u"Etichette - Stampa etichette per scaffali e prodotti",
     u"https://www.example.com/etichette"},
    {u":/codicebarre/tiles/tile2.png", u"Magazzino - Giacenze, carichi e scarichi di magazzino",
     u"https://www.example.com/magazzino"},
    {u":/codicebarre/tiles/tile3.png", u"Fatture - Fatture e preventivi per piccole imprese",
     u"https://www.example.com/fatture"},
    {u":/codicebarre/tiles/tile4.png", u"Agenda - Appuntamenti e promemoria di lavoro",
     u"https://www.example.com/agenda"},
    {u":/codicebarre/tiles/tile5.png", u"Listino - Listini prezzi stampabili",
     u"https://www.example.com/listino"},
}};

// Built-in pictures (Qt resource paths).
inline constexpr std::u16string_view kLogoPicture = u":/codicebarre/logo.png";
inline constexpr std::u16string_view kDownloadBadge = u":/codicebarre/download.png";
inline constexpr std::u16string_view kProgramIcon = u":/codicebarre/icon.png";
inline constexpr std::u16string_view kGlyphCrea = u":/codicebarre/glyphs/crea.png";
inline constexpr std::u16string_view kGlyphChiudi = u":/codicebarre/glyphs/chiudi.png";
inline constexpr std::u16string_view kGlyphInfo = u":/codicebarre/glyphs/info.png";
inline constexpr std::u16string_view kGlyphCopia = u":/codicebarre/glyphs/copia.png";
inline constexpr std::u16string_view kGlyphSalva = u":/codicebarre/glyphs/salva.png";

}  // namespace codicebarre::publisher
