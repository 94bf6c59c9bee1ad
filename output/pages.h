#pragma once
// The one way out for composed pages (sheets of labels, roll labels): one PDF document, PNG or BMP
// pages (a file a page), or a label printer's job (ZPL, TSPL, EPL: a label a page). The command
// line's --sheet and --label and the print window's "Esporta PDF" and label printers all write
// through WritePages,
// so the same pages give the same bytes, and a file appears whole or not at all.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/drawing.h"
#include "output/formats.h"
#include "output/label_job.h"
#include "util/error.h"

namespace codicebarre::platform {
class OutputFolder;
}

namespace codicebarre {

// What the pages are written as.
struct PagesFormat {
  FileKind Kind = FileKind::Pdf;             // PDF, PNG or BMP; not read when LabelJob is set
  std::optional<LabelJobSettings> LabelJob;  // a label printer's job in its language
  int Depth = 1;                             // PNG and BMP: bits per dot
  // PNG, BMP and label jobs: the dots' resolution the pages are drawn at (a label printer's is its
  // head's, 304,8 for 300 dpi).
  double Dpi = 0;
  // Label jobs: the printer's offset in whole dots, the picture's first dot this far left of and
  // above the page's (the print window's correction for a printer that prints off its place).
  std::int32_t OffsetLeftDots = 0;
  std::int32_t OffsetTopDots = 0;
};

// PNG or BMP pages.
inline bool IsRasterPages(const PagesFormat& format) {
  return !format.LabelJob && !IsVector(format.Kind);
}
// ".pdf", ".png", ".bmp", ".zpl", ".tspl", ".epl".
std::string PagesExtension(const PagesFormat& format);
// Why pages of widthMm x heightMm cannot be written so, worded as a single picture's or page's
// refusal, or success: said before anything is drawn.
Error PagesSizeRefusal(const PagesFormat& format, double widthMm, double heightMm);
// A raster page's file name: "etichette-2.png" for page 2 (from 1).
std::string PageFileName(std::string_view stem, int page, std::string_view extension);

// Where the pages go.
struct PagesTarget {
  // PDF and label jobs: a stream (standard output, a print queue's job, nothing for a dry run),
  // false when a write failed (errno says why); without it the file at File, written beside it
  // and renamed over it when complete.
  std::function<bool(std::string_view bytes)> Stream;
  std::filesystem::path File;
  // PNG and BMP: one file a page, PageFileName(Stem, ...), staged in Folder and put under their
  // names together at the end, so a run that stops leaves none of them; an existing file is
  // replaced when Replace. No folder: the pages are named, and nothing is written.
  platform::OutputFolder* Folder = nullptr;
  std::string Stem;
  bool Replace = false;
  // How a failed write names the target: "impossibile scrivere etichette.pdf: disco pieno".
  // Empty: the reason alone ("disco pieno"), for a caller that names the file itself.
  std::string Shown;
};

// Takes each page as soon as it is composed.
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual Error Page(const Drawing& page) = 0;
  // A label printer prints the copies of a label itself (^PQ, PRINT 1,N, P N): the pages
  // composed are each label once.
  virtual bool PrintsCopies() const = 0;
};

// Writes the pages compose hands to its sink. compose's error (a row refused, nothing to print)
// is given as it is, and then no file is left; a failed write says so (see Shown). names, when
// given, gets the raster pages' file names, in order.
Error WritePages(const PagesFormat& format, const PagesTarget& target,
                 const std::function<Error(PageSink& sink)>& compose,
                 std::vector<std::string>* names = nullptr);

}  // namespace codicebarre
