#pragma once
// One job for a label printer in its own language: ZPL (Zebra), TSPL (TSC and the printers that
// emulate it) or EPL2 (older Zebra/Eltron desktop models). Each label is a 1-bit picture on the
// head's dots, sent as the language's graphic; the job's settings (darkness, speed, media, copies)
// are the language's own commands.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "output/bands.h"

namespace codicebarre {

enum class LabelLanguage { Zpl, Tspl, Epl };
// ZPL's graphic field: deflated and Base64 (":Z64:"), ZPL's ASCII repeat counts, or plain hex.
enum class ZplCompression { Z64, Rle, None };
// How the printer finds the next label: the gap between labels, a black mark, or none.
enum class MediaTracking { Gap, Mark, Continuous };

// "zpl", "tspl", "epl".
std::string_view LabelLanguageName(LabelLanguage language);
// The language named (any case), or nothing.
std::optional<LabelLanguage> LabelLanguageFromName(std::string_view name);

// The darkness each language takes: ZPL ~SD 0-30, TSPL DENSITY 0-15, EPL D 0-15.
int MostDarkness(LabelLanguage language);
// The speed each language takes, in inches per second (ZPL ^PR, TSPL SPEED) or, for EPL's S,
// the model's speed code.
inline constexpr int kLeastSpeed = 1;
int MostSpeed(LabelLanguage language);

struct LabelJobSettings {
  LabelLanguage Language = LabelLanguage::Zpl;
  ZplCompression Compression = ZplCompression::Z64;
  std::optional<int> Darkness;  // the printer's own setting when none
  std::optional<int> Speed;     // the printer's own setting when none
  MediaTracking Media = MediaTracking::Gap;
  int Copies = 1;        // of every label, printed by the printer
  double DotsPerMm = 8;  // the head's: 8 at 203 dpi
  double GapMm = 3;      // between labels (TSPL GAP, BLINE; EPL Q)
};

using LabelJobWrite = std::function<bool(std::string_view)>;

// Writes the job a label at a time, each painted in bands of rows: a label of any length in
// bounded memory. False as soon as write fails.
class LabelJobWriter {
 public:
  LabelJobWriter(LabelJobSettings settings, LabelJobWrite write);
  bool Label(const PictureBands& label);
  bool Finish();

 private:
  LabelJobSettings settings_;
  LabelJobWrite write_;
  bool started_ = false;
};

// The rows of a band as 1-bit rows of rowBytes each, most significant bit first, a set bit where
// the dot is ink (inkIsOne) or where it is paper; bits after the last dot are paper.
void PackBandRows(const gfx::Bitmap& band, std::int32_t rows, std::size_t rowBytes, bool inkIsOne,
                  std::uint8_t* out);

// The label's dots as 1-bit rows of rowBytes from the top, each bit as PackBandRows sets it,
// handed to rows a band at a time (rows: how many); false as soon as rows is. Painted two-colour
// when the label can be (PictureBands::PaintMono), else in colour and thresholded.
using PackedRows = std::function<bool(const std::uint8_t* packed, std::int32_t rows)>;
bool ForEachBandOfRows(const PictureBands& label, std::size_t rowBytes, bool inkIsOne,
                       const PackedRows& rows);

// The label's dots as binary rows of rowBytes from the top, painted a band at a time, each bit as
// PackBandRows sets it: the data of EPL's GW and TSPL's BITMAP, which differ only in their words.
bool WriteBinaryRows(const PictureBands& label, std::size_t rowBytes, bool inkIsOne,
                     const LabelJobWrite& write);

// CRC-16 with polynomial 0x1021 from 0, unreflected (CRC-16/XMODEM): the check ZPL puts after a
// Z64 field's Base64 text.
std::uint16_t Crc16Xmodem(std::string_view text, std::uint16_t crc = 0);

}  // namespace codicebarre
