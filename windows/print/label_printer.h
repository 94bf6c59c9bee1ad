#pragma once
// The print window's road to a label printer: the labels as the printer's own language (ZPL,
// TSPL, EPL2), a 1-bit picture on the head's dots, sent raw to its queue (lp -o raw on Linux,
// the spooler's RAW datatype on Windows), as the command line's --printer sends them.
#include <optional>
#include <string>

class QPrinter;

#include "output/label_job.h"
#include "platform/queue_driver.h"
#include "util/error.h"
#include "windows/print/print_job.h"

namespace codicebarre {

// The language a queue's driver takes (nothing: it takes pages, or nothing is known).
std::optional<LabelLanguage> DriverLanguage(platform::QueueDriverKind kind);

// The media a job of the request names to CUPS: the label's size for a roll, the page's for a
// sheet, "Custom.50x30mm".
std::string CupsMediaOf(const PrintRequest& request);

// Sends the request's labels to the queue, raw, in language, at the head's resolution headDpi
// (203, 300, 600: 8, 12 and 24 dots per millimetre), moved by the request's offset in whole dots:
// why not in Italian, or success. Each page is drawn and sent as it comes: any number of copies
// in one page's memory.
Error SendLabelJob(const PrintRequest& request, const std::string& queue, LabelLanguage language,
                   double headDpi);

// Where a DYMO or Brother driver prints on the request's roll label: the imageable area of its
// roll of that size (the PPD's *ImageableArea), in millimetres from the label's top-left corner;
// nothing for any other driver, a sheet, or a label of no roll's size. The rest of the label
// the driver does not print, so the label is laid out inside it.
std::optional<Box> DriverPrintableArea(const PrintRequest& request,
                                       const platform::QueueDriver& driver);
// The request as such a driver prints it: a roll label the size of the area.
PrintRequest InPrintableArea(const PrintRequest& request, const Box& area);

// Pages for DYMO's and Brother's drivers: each drawn at the driver's resolution (its
// *DefaultResolution) as a 1-bit picture placed one picture dot to one device dot, so the
// driver's rasteriser does not resample the bars; the paper the driver's own roll of the label's
// size (the PPD's PageSize by its name, which CUPS's media option takes), the label laid out in
// the roll's printable area, or a custom size of the label's where the driver has no such roll.
Error PrintThroughDriver(QPrinter& printer, const PrintRequest& request,
                         const platform::QueueDriver& driver);

}  // namespace codicebarre
