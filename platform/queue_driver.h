#pragma once
// What a print queue's driver takes, read from its PPD: a label printer's own language (CUPS's
// rastertolabel for Zebra, a Zebra or TSC PPD), DYMO's or Brother's raster driver (whose page
// sizes are their rolls), pages (any other driver), or nothing at all (a raw queue: the bytes go
// to the printer as they are). On Linux the PPD comes from CUPS (libcups' cupsGetPPD, loaded the
// first time a queue is asked about, or the scheduler's own copy in its ppd folder); Windows has
// no PPDs, so each of its printers is "pages" until the user says otherwise.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codicebarre::platform {

enum class QueueDriverKind {
  Pages,    // an ordinary driver: pages drawn by Qt
  Raw,      // no driver: the user says which label language the printer speaks
  Zpl,      // a Zebra ZPL driver (rastertolabel, or a Zebra PPD)
  Epl,      // a Zebra EPL driver
  Tspl,     // a TSC PPD
  Dymo,     // DYMO's LabelWriter/LabelManager raster driver (printer-driver-dymo, CUPS's dymo)
  Brother,  // Brother P-touch/QL's raster driver (printer-driver-ptouch)
};

// A page size the PPD offers (*PageSize, with its *ImageableArea): for DYMO and Brother, a roll.
struct DriverMedia {
  std::string Name;  // the PPD's key, "w167h288", "62x29mm": CUPS's media option takes it
  std::string Text;  // as the driver shows it, "30256 Shipping"
  double WidthMm = 0, HeightMm = 0;
  // The printable area from the page's lower left corner, in millimetres (PostScript's order).
  double ImageableLeftMm = 0, ImageableBottomMm = 0, ImageableRightMm = 0, ImageableTopMm = 0;
};

struct QueueDriver {
  QueueDriverKind Kind = QueueDriverKind::Pages;
  bool FromPpd = false;       // decided by a PPD (false: a raw queue, or nothing known)
  std::string Model;          // *NickName or *ModelName
  std::optional<double> Dpi;  // *DefaultResolution, across the head
  std::vector<DriverMedia> Media;
};

// The driver a PPD describes; a text that is no PPD describes an ordinary one (Pages).
QueueDriver ParsePpd(std::string_view ppd);

// The PPD of the queue, as the print system gives it; nothing for a queue without one (a raw
// queue) or where there is no CUPS (Windows, or no libcups). *known says whether the print system
// could be asked at all (false: nothing can be told of the queue).
std::optional<std::string> QueuePpd(const std::string& queue, bool* known);

// The queue's driver: its PPD's, Raw for a CUPS queue with none, Pages where nothing is known.
QueueDriver QueueDriverOf(const std::string& queue);

// The page size among media of width x height millimetres, upright as given (within half a
// millimetre), or nothing.
const DriverMedia* MediaOfSize(const std::vector<DriverMedia>& media, double widthMm,
                               double heightMm);

}  // namespace codicebarre::platform
