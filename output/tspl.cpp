#include "output/tspl.h"

#include <algorithm>
#include <vector>

#include "util/decimal.h"

namespace codicebarre {

std::string TsplJobStart(const LabelJobSettings& settings, std::int32_t width,
                         std::int32_t height) {
  std::string s = "SIZE " + HundredthsWithPoint(width / settings.DotsPerMm) + " mm," +
                  HundredthsWithPoint(height / settings.DotsPerMm) + " mm\r\n";
  switch (settings.Media) {
    case MediaTracking::Gap:
      s += "GAP " + HundredthsWithPoint(settings.GapMm) + " mm,0 mm\r\n";
      break;
    case MediaTracking::Mark:
      s += "BLINE " + HundredthsWithPoint(settings.GapMm) + " mm,0 mm\r\n";
      break;
    case MediaTracking::Continuous:
      s += "GAP 0 mm,0 mm\r\n";
      break;
  }
  s += "DIRECTION 0\r\n";
  if (settings.Darkness) s += "DENSITY " + std::to_string(*settings.Darkness) + "\r\n";
  if (settings.Speed) s += "SPEED " + std::to_string(*settings.Speed) + "\r\n";
  return s;
}

bool WriteTsplLabel(const PictureBands& label, const LabelJobWrite& write,
                    const LabelJobSettings& settings) {
  const std::int32_t width = label.Width;
  const std::int32_t height = label.Height;
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  if (!write("CLS\r\nBITMAP 0,0," + std::to_string(rowBytes) + "," + std::to_string(height) +
             ",0,"))
    return false;
  // TSPL's BITMAP data: BITMAP X,Y,width,height,mode,data, the width in bytes, then binary rows
  // of width bytes each, the most significant bit the leftmost dot, a 0 bit printed (black) and
  // a 1 bit not (white); mode 0 overwrites what is there. TSC's own TSPL/TSPL2 Programming
  // Manual was not to be found among the sources at hand; the polarity is the one reported by a
  // driver tried on a TSPL printer: "TSPL BITMAP is inverted relative to ESC/POS -- a 0 bit burns
  // and a 1 bit leaves the label blank" (farminos/open-escpos-print-service, pull request 13,
  // "add TSPL driver for label printers"), the opposite of ZPL's ^GF and the same as EPL's GW.
  // tests/cli/label_jobs/box.tspl pins it.
  if (!WriteBinaryRows(label, rowBytes, false, write)) return false;
  return write("\r\nPRINT 1," + std::to_string(std::max(1, settings.Copies)) + "\r\n");
}

}  // namespace codicebarre
