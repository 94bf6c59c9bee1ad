#include "output/pages.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "engine/page.h"
#include "engine/page_raster.h"
#include "output/bands.h"
#include "output/file.h"
#include "output/pdf.h"
#include "output/zpl.h"
#include "platform/atomic_file.h"
#include "util/system_reason.h"

namespace codicebarre {
namespace {

using ByteWriter = std::function<bool(std::string_view)>;

// The page's picture at dpi, painted a band of rows at a time as a writer asks for them.
// left and top move the picture's first dot on the page (a printer's offset).
PictureBands PageBands(const Drawing& page, double dpi, std::int32_t left = 0,
                       std::int32_t top = 0) {
  PictureBands bands;
  bands.Width = PageDotsWide(page, dpi);
  bands.Height = PageDotsHigh(page, dpi);
  bands.Paint = [&page, dpi, left, top](std::int32_t row, gfx::Bitmap& band) {
    RasterizePageArea(page, dpi, left, top + row, band);
  };
  bands.PaintMono = [&page, dpi, left, top](std::int32_t row, gfx::MonoBitmap& band) {
    RasterizePageArea(page, dpi, left, top + row, band);
  };
  return bands;
}

// Where a PDF or label job goes, and why its write failed: "impossibile scrivere etichette.pdf:
// disco pieno".
struct Stream {
  const std::string& shown;
  int error = 0;  // errno of the failed write
  ByteWriter Writer(ByteWriter write) {
    return [this, write = std::move(write)](std::string_view bytes) {
      errno = 0;
      if (write(bytes)) return true;
      error = errno ? errno : EIO;
      return false;
    };
  }
  ByteWriter Writer(std::FILE* file) {
    return Writer([file](std::string_view bytes) {
      return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
  }
  Error Failed() const {
    const std::string reason = SystemReasonFromErrno(error);
    return Error(shown.empty() ? reason : "impossibile scrivere " + shown + ": " + reason,
                 std::error_code(error, std::generic_category()));
  }
};

class StreamSink : public PageSink {
 public:
  virtual Error Finish() = 0;
};

class PdfSink : public StreamSink {
 public:
  PdfSink(ByteWriter write, const Stream& stream) : pdf_(std::move(write)), stream_(stream) {}
  Error Page(const Drawing& page) override { return Reason(pdf_.AddPage(page)); }
  Error Finish() override { return Reason(pdf_.Finish()); }
  bool PrintsCopies() const override { return false; }

 private:
  // A failed write says why.
  Error Reason(Error e) const { return e && stream_.error ? stream_.Failed() : e; }
  PdfDocument pdf_;
  const Stream& stream_;
};

// A label printer's job (ZPL, TSPL, EPL), a label a page.
class LabelJobSink : public StreamSink {
 public:
  LabelJobSink(ByteWriter write, const PagesFormat& format, const Stream& stream)
      : job_(*format.LabelJob, std::move(write)),
        dpi_(format.Dpi),
        left_(format.OffsetLeftDots),
        top_(format.OffsetTopDots),
        stream_(stream) {}
  Error Page(const Drawing& page) override {
    if (!job_.Label(PageBands(page, dpi_, left_, top_))) return Failed();
    return {};
  }
  Error Finish() override { return job_.Finish() ? Error() : Failed(); }
  bool PrintsCopies() const override { return true; }

 private:
  Error Failed() const {
    return stream_.error ? stream_.Failed() : Error("scrittura non riuscita");
  }
  LabelJobWriter job_;
  double dpi_;
  std::int32_t left_, top_;
  const Stream& stream_;
};

std::unique_ptr<StreamSink> StreamSinkFor(const PagesFormat& format, ByteWriter write,
                                          const Stream& stream) {
  if (format.LabelJob) return std::make_unique<LabelJobSink>(std::move(write), format, stream);
  return std::make_unique<PdfSink>(std::move(write), stream);
}

// PNG or BMP pages, staged in the folder and put under their names together at the end.
class RasterSink : public PageSink {
 public:
  RasterSink(const PagesFormat& format, const PagesTarget& target)
      : target_(target), extension_(PagesExtension(format)) {
    format_.Kind = format.Kind;
    format_.Depth = format.Depth;
    format_.Dpi = format.Dpi;
  }
  ~RasterSink() override {
    for (platform::StagedFile& f : staged_) platform::DiscardStagedFile(f);
  }
  Error Page(const Drawing& page) override {
    const std::string name =
        PageFileName(target_.Stem, static_cast<int>(names_.size()) + 1, extension_);
    names_.push_back(name);
    if (!target_.Folder) return {};
    // Drawn as it is written, a band of rows at a time: never the whole page in memory.
    const PictureBands bands = PageBands(page, format_.Dpi);
    platform::StagedFile staged;
    if (Error e = target_.Folder->Stage(
            name, [&](std::FILE* f) { return WriteBands(bands, format_, f); }, target_.Replace,
            &staged))
      return e.Reworded("impossibile scrivere " + name + ": " + e.message());
    staged_.push_back(std::move(staged));
    return {};
  }
  bool PrintsCopies() const override { return false; }
  Error Finish() {
    if (!target_.Folder) return {};
    const std::vector<Error> results = platform::CommitStagedFiles(staged_);
    staged_.clear();
    for (std::size_t i = 0; i < results.size(); ++i)
      if (results[i]) return results[i].Reworded(names_[i] + ": " + results[i].message());
    return {};
  }
  const std::vector<std::string>& Names() const { return names_; }

 private:
  const PagesTarget& target_;
  FileFormat format_;
  std::string extension_;
  std::vector<platform::StagedFile> staged_;
  std::vector<std::string> names_;
};

}  // namespace

std::string PagesExtension(const PagesFormat& format) {
  if (format.LabelJob) return "." + std::string(LabelLanguageName(format.LabelJob->Language));
  return std::string(Extension(format.Kind));
}

Error PagesSizeRefusal(const PagesFormat& format, double widthMm, double heightMm) {
  const Drawing page = NewPage(widthMm, heightMm);
  if (!format.LabelJob && IsVector(format.Kind)) return SizeRefusal(page, format.Kind);
  const long double w = PageDotsWide(page, format.Dpi), h = PageDotsHigh(page, format.Dpi);
  if (format.LabelJob) return ZplSizeRefusal(w, h, format.Dpi);
  FileFormat file;
  file.Kind = format.Kind;
  file.Depth = format.Depth;
  file.Dpi = format.Dpi;
  return BandedSizeRefusal(w, h, file);
}

std::string PageFileName(std::string_view stem, int page, std::string_view extension) {
  return std::string(stem) + "-" + std::to_string(page) + std::string(extension);
}

Error WritePages(const PagesFormat& format, const PagesTarget& target,
                 const std::function<Error(PageSink& sink)>& compose,
                 std::vector<std::string>* names) {
  if (IsRasterPages(format)) {
    RasterSink sink(format, target);
    Error e = compose(sink);
    if (!e) e = sink.Finish();
    if (!e && names) *names = sink.Names();
    return e;
  }
  Stream stream{target.Shown};
  if (target.Stream) {
    const std::unique_ptr<StreamSink> sink =
        StreamSinkFor(format, stream.Writer(target.Stream), stream);
    Error e = compose(*sink);
    return e ? e : sink->Finish();
  }
  // The file appears whole, or not at all: it is written to a temporary beside it.
  Error composed;
  const Error saved = platform::WriteFileAtomically(target.File, [&](std::FILE* f) {
    const std::unique_ptr<StreamSink> sink = StreamSinkFor(format, stream.Writer(f), stream);
    composed = compose(*sink);
    if (!composed) composed = sink->Finish();
    if (composed) errno = 0;
    return !composed;
  });
  if (composed) return composed;
  // The last of the file may fail to reach the disk after every page was written.
  if (saved && !target.Shown.empty())
    return saved.Reworded("impossibile scrivere " + target.Shown + ": " + saved.message());
  return saved;
}

}  // namespace codicebarre
