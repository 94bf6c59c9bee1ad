#include "cli/batch.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <span>
#include <system_error>

#include "cli/text.h"
#include "engine/gs1_symbols.h"
#include "engine/raster.h"
#include "engine/symbol.h"
#include "output/bmp.h"
#include "output/file.h"
#include "output/png.h"
#include "platform/atomic_file.h"
#include "util/decimal.h"
#include "util/system_reason.h"

namespace codicebarre::cli {
namespace {

FileFormat FileFormatOf(FileKind kind, const BatchSettings& options) {
  return {kind, options.depth, options.symbol.Dpi, options.textAsText};
}

// The symbol's drawing, or why there is none.
struct Drawn {
  Drawing drawing;
  Error error;
};

Drawn DrawOrSay(const Symbol& symbol, const BatchSettings& options,
                DrawingTarget target = DrawingTarget::Raster) {
  Result<Drawing> drawing = DrawSymbol(options.symbol, symbol, target);
  if (!drawing) return {{}, drawing.error()};
  return {std::move(*drawing), {}};
}

std::string CaptionOf(std::int32_t width, std::int32_t height) {
  return ToUtf8(SizeCaption({width, height}));
}

// The picture read back as a file of that depth holds it, with the stress passes.
readback::Readiness ReadBack(const Drawing& drawing, const gfx::Bitmap& picture,
                             const std::u16string& code, int depth, SymbologyChoice chosen) {
  return readback::CheckPictureWithStress(drawing, picture, ToUtf8(code), depth, chosen);
}

// The drawing as the printer of the options would print it, graded.
readback::SymbolGrade GradeOf(const Drawing& drawing, const Symbol& symbol,
                              const BatchSettings& options) {
  return readback::GradeDrawing(drawing, symbol.Kind, *options.grade);
}

// A vector file straight from the drawing list of the picture RenderPicture would give.
FileResult RenderVector(const Symbol& symbol, const BatchSettings& options, FileKind format) {
  FileResult result;
  const std::u16string& code = symbol.Code;
  Drawn drawn = DrawOrSay(symbol, options, DrawingTarget::Vector);
  if (drawn.error) {
    result.error = std::move(drawn.error);
    return result;
  }
  const Drawing& drawing = drawn.drawing;
  if (options.readBack) {
    // A vector file has no dots of its own: it is read as the printer will draw it.
    const Drawing printed = readback::AtPrinterResolution(drawing, options.readBackDpi);
    const gfx::Bitmap picture = RasterizeDrawing(printed);
    // The printer's own dots, not a file's: grey levels.
    result.readiness = ReadBack(printed, picture, code, 0, options.symbol.Chosen);
    if ((result.error = ScanRefusal(result.readiness, options))) return result;
  }
  if (options.grade) {
    result.grade = GradeOf(drawing, symbol, options);
    if ((result.error = GradeRefusal(result.grade, options))) return result;
  }
  result.error = Encode(drawing, FileFormatOf(format, options), &result.bytes);
  if (!result.error) result.caption = SizeCaption(drawing, format);
  return result;
}

}  // namespace

Error ScanRefusal(const std::optional<readback::Readiness>& readiness,
                  const BatchSettings& options) {
  if (options.scan != ScanMode::Refuse || !readiness || readiness->Readable) return {};
  return Error("non leggibile: " + readiness->Reason + ": nessun file scritto");
}

Error GradeRefusal(const std::optional<readback::SymbolGrade>& grade,
                   const BatchSettings& options) {
  if (!options.gradeMin || !grade) return {};
  if (!grade->Graded)
    return Error("grado previsto non disponibile (" + grade->WhyNot + "): nessun file scritto");
  if (grade->Grade + 1e-9 >= *options.gradeMin) return {};
  return Error("grado previsto " + readback::GradeText(*grade) + " (" +
               std::string(1, grade->Letter) + "), sotto " + ShortDecimal(*options.gradeMin, 1) +
               ", limitato da: " + readback::ParameterName(grade->Limit) + ": nessun file scritto");
}

PictureResult RenderPicture(const std::u16string& code, const BatchSettings& options) {
  return RenderPicture(DrawnSymbol(options.symbol.Chosen, code), options);
}

PictureResult RenderPicture(const Symbol& symbol, const BatchSettings& options) {
  PictureResult result;
  const std::u16string& code = symbol.Code;
  Drawn drawn = DrawOrSay(symbol, options);
  if (drawn.error) {
    result.error = std::move(drawn.error);
    return result;
  }
  result.picture = RasterizeDrawing(drawn.drawing);
  result.caption = CaptionOf(result.picture.Width(), result.picture.Height());
  if (options.readBack) {
    result.readiness =
        ReadBack(drawn.drawing, result.picture, code, options.depth, options.symbol.Chosen);
    result.error = ScanRefusal(result.readiness, options);
  }
  if (options.grade) {
    result.grade = GradeOf(drawn.drawing, symbol, options);
    if (!result.error) result.error = GradeRefusal(result.grade, options);
  }
  return result;
}

Error KindSizeRefusal(Symbology kind, const BatchSettings& options, FileKind format) {
  const SymbolSettings& settings = options.symbol;
  // The list of an empty code: the encoder pads it, the page is the kind's. A kind that draws no
  // empty code (the GS1 kinds refuse it) refuses no size.
  const Result<Drawing> drawing =
      DrawSymbol(settings, DrawnSymbol(kind, u""),
                 IsVector(format) ? DrawingTarget::Vector : DrawingTarget::Raster);
  if (!drawing) return drawing.error().kind() == ErrorKind::Size ? drawing.error() : Error();
  return SizeRefusal(*drawing, format);
}

FileResult RenderFile(const std::u16string& code, const BatchSettings& options, FileKind format) {
  return RenderFile(DrawnSymbol(options.symbol.Chosen, code), options, format);
}

FileResult RenderFile(const Symbol& symbol, const BatchSettings& options, FileKind format) {
  if (IsVector(format)) return RenderVector(symbol, options, format);
  PictureResult picture = RenderPicture(symbol, options);
  FileResult result;
  result.error = std::move(picture.error);
  result.readiness = std::move(picture.readiness);
  result.grade = std::move(picture.grade);
  if (result.error) return result;
  result.caption = std::move(picture.caption);
  result.error = Encode(picture.picture, FileFormatOf(format, options), &result.bytes);
  return result;
}

Error WriteFailure(const std::string& shownPath, const Error& error) {
  if (error.code() == std::errc::file_exists)
    return Error(
        Escaped(shownPath) + " esiste già: non sostituito (usare --overwrite per sostituirlo)",
        error.code());
  return Error("impossibile scrivere " + Escaped(shownPath) + ": " + error.message(), error.code());
}

bool IsOutOfSpace(const Error& error) {
  return error && error.kind() == ErrorKind::DiskFull;
}

std::uint64_t PictureMemory(const BatchItem& item, const BatchSettings& settings) noexcept {
  if (item.refused || (IsVector(item.format) && !settings.readBack)) return 0;
  try {
    BatchSettings options = settings;
    if (item.ownKind) options.symbol.Chosen = item.kind;
    const Drawn drawn = DrawOrSay(item.symbol, options);
    if (drawn.error) return 0;
    const double units = static_cast<double>(drawn.drawing.DotsPerUnit);
    const double dots = drawn.drawing.Width * units * drawn.drawing.Height * units;
    // Three bytes a dot, and a file as large again beside the picture.
    return static_cast<std::uint64_t>(std::min(dots * 6, 1e18));
  } catch (...) {
    return 0;
  }
}

namespace {

// The item drawn and written; throws what the layers below throw.
BatchResult DrawAndWrite(const BatchItem& item, const BatchSettings& settings,
                         const Destination& destination, platform::StagedFile* staged) {
  BatchResult result;
  {
    // A BMP file goes out row by row from the picture; the other formats are made whole first.
    BatchSettings own;
    if (item.ownKind) {
      own = settings;
      own.symbol.Chosen = item.kind;
    }
    const BatchSettings& options = item.ownKind ? own : settings;
    const FileFormat fileFormat = FileFormatOf(item.format, options);
    PictureResult picture;
    FileResult whole;
    // A 1-bit BMP or PNG that is not read back is drawn two-colour: the same dots without the
    // 24-bit picture (a twenty-fourth of its memory, nothing to convert).
    const bool twoColour = fileFormat.Depth == 1 && !options.readBack &&
                           (item.format == FileKind::Bmp || item.format == FileKind::Png);
    gfx::MonoBitmap mono;
    if (twoColour) {
      Drawn drawn = DrawOrSay(item.symbol, options);
      result.error = std::move(drawn.error);
      if (!result.error) {
        mono = RasterizeDrawingMono(drawn.drawing);
        result.caption = CaptionOf(mono.Width(), mono.Height());
        // The grade is the drawing's, as RenderPicture's.
        if (options.grade) {
          result.grade = GradeOf(drawn.drawing, item.symbol, options);
          result.error = GradeRefusal(result.grade, options);
        }
      }
      if (!result.error) {
        // A 1-bit file is small (a 300 dpi EAN-13: 18 KB): made whole, it goes out in one write,
        // without a stream and its buffer.
        if (item.format == FileKind::Png)
          result.error = EncodePng(mono, fileFormat.Dpi, &whole.bytes);
        else
          whole.bytes = EncodeBmp(mono, fileFormat.Dpi);
      }
    } else if (item.format == FileKind::Bmp) {
      picture = RenderPicture(item.symbol, options);
      result.error = std::move(picture.error);
      result.caption = std::move(picture.caption);
      result.readiness = std::move(picture.readiness);
      result.grade = std::move(picture.grade);
    } else {
      whole = RenderFile(item.symbol, options, item.format);
      result.error = std::move(whole.error);
      result.caption = std::move(whole.caption);
      result.readiness = std::move(whole.readiness);
      result.grade = std::move(whole.grade);
    }
    if (result.error) return result;
    const bool rows = item.format == FileKind::Bmp && !twoColour;
    const platform::FileFiller fill = [&](std::FILE* f) {
      return WritePicture(picture.picture, fileFormat, f);
    };
    Error failure;
    if (!item.path.empty()) {
      failure =
          rows ? platform::WriteFileAtomically(item.path, fill)
               : platform::WriteFileAtomically(item.path, whole.bytes.data(), whole.bytes.size());
    } else if (!item.name.empty() && destination.folder) {
      platform::StagedFile own;
      // Whatever ends this scope, our own staged file is not left behind.
      struct Discard {
        platform::StagedFile& file;
        ~Discard() { platform::DiscardStagedFile(file); }
      } discard{own};
      platform::StagedFile* into = staged ? staged : &own;
      failure =
          rows ? destination.folder->Stage(item.name, fill, destination.replace, into)
               : destination.folder->Stage(item.name, std::span<const std::uint8_t>(whole.bytes),
                                           destination.replace, into);
      if (!failure && !staged) failure = std::move(platform::CommitStagedFiles({&own, 1})[0]);
    }
    if (failure) result.error = WriteFailure(item.shownPath, failure);
  }
  return result;
}

}  // namespace

BatchResult ProcessItem(const BatchItem& item, const BatchSettings& options,
                        const Destination& destination, platform::StagedFile* staged) noexcept {
  BatchResult result;
  if (item.refused) {
    result.error = item.refused;
    return result;
  }
  // Whatever fails, the item fails with a message and the thread goes on: an exception leaving a
  // worker would end the process (std::terminate) with its temporaries. A message that cannot be
  // made for want of memory is the one made in advance.
  try {
    try {
      return DrawAndWrite(item, options, destination, staged);
    } catch (const std::bad_alloc&) {
      result.error = Error::OutOfMemory();
    } catch (const std::system_error& e) {
      result.error = Error(SystemReason(e.code()), e.code());
    } catch (const std::exception& e) {
      result.error = Error(e.what());
    } catch (...) {
      result.error = Error("errore interno");
    }
  } catch (...) {
    result.error = Error::OutOfMemory();
  }
  if (staged) platform::DiscardStagedFile(*staged);
  return result;
}

namespace {

// Files per flush to the disk. Only names wait in a group, never pictures.
constexpr std::size_t kCommitGroup = 64;

// Items a thread takes from the queue at once. A file takes tens of microseconds, so handing
// items over one by one (a lock, a wake-up and a context switch each) costs as much as drawing
// them. Waiting items hold only their names, never pictures: a thread draws one at a time.
constexpr std::size_t kChunk = 8;

}  // namespace

BatchRunner::BatchRunner(BatchSettings options, unsigned jobs, Report report,
                         Destination destination, std::uint64_t memory)
    : options_(options),
      report_(std::move(report)),
      destination_(destination),
      window_limit_(4 * kChunk * std::max(jobs, 1u)),
      memory_limit_(memory) {
  if (jobs > 1) {
    workers_.reserve(jobs);
    try {
      for (unsigned i = 0; i < jobs; ++i) {
        workers_.emplace_back([this, i] { Work(i); });
        std::lock_guard<std::mutex> lock(mutex_);
        ++active_;
        allowed_ = active_;
      }
    } catch (const std::system_error&) {
      // The system allows no more threads: the batch goes on with those it has, or on the
      // caller's thread when none started.
      std::lock_guard<std::mutex> lock(mutex_);
      window_limit_ = 4 * kChunk * std::max<unsigned>(active_, 1);
      allowed_ = active_;
    }
  }
}

BatchRunner::~BatchRunner() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Left by an exception (memory): what waits is not drawn.
    for (Slot* slot : queue_) slot->done = true;
    queue_.clear();
  }
  work_ready_.notify_all();
  for (std::thread& t : workers_) t.join();
  // Without Finish: complete files still go under their names, unreported; without the memory
  // for that, their temporaries are removed.
  try {
    std::vector<platform::StagedFile> staged;
    for (const auto& slot : group_)
      if (slot->staged) staged.push_back(slot->staged);
    for (const auto& slot : window_)
      if (slot->done && slot->staged) staged.push_back(slot->staged);
    (void)platform::CommitStagedFiles(staged);
  } catch (...) {
    for (const auto& slot : group_) platform::DiscardStagedFile(slot->staged);
    for (const auto& slot : window_) platform::DiscardStagedFile(slot->staged);
  }
}

void BatchRunner::Process(Slot& slot) {
  slot.result = ProcessItem(slot.item, options_, destination_, &slot.staged);
}

void BatchRunner::Add(BatchItem item) {
  auto slot = std::make_unique<Slot>();
  slot->item = std::move(item);
  if (workers_.empty()) {
    Process(*slot);
    group_.push_back(std::move(slot));
    CommitGroup(false);
    return;
  }
  Slot* raw = slot.get();
  std::unique_lock<std::mutex> lock(mutex_);
  while (window_.size() >= window_limit_) TakeFront(lock, true);
  window_.push_back(std::move(slot));
  if (!raw->item.refused) {
    queue_.push_back(raw);
    if (memory_limit_ > 0 && raw->item.memory > largest_) {
      // Fewer threads draw when pictures are large: those beyond the budget take no work, so
      // they neither hold a picture nor keep one's freed memory in their own arena.
      largest_ = raw->item.memory;
      const std::uint64_t fit = std::max<std::uint64_t>(memory_limit_ / largest_, 1);
      if (fit < allowed_) Allow(static_cast<unsigned>(fit));
    }
    // A thread is woken for a whole chunk; the rest are woken before this thread waits. Only
    // threads allowed to draw take work: then any may be the one woken.
    if (queue_.size() >= kChunk) {
      if (allowed_ < workers_.size())
        work_ready_.notify_all();
      else
        work_ready_.notify_one();
    }
  } else {
    raw->result.error = raw->item.refused;
    raw->done = true;
  }
  TakeFront(lock, false);
}

void BatchRunner::Finish() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!window_.empty()) TakeFront(lock, true);
  }
  CommitGroup(true);
}

void BatchRunner::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Slot* slot : queue_) {
    slot->result.cancelled = true;
    slot->done = true;
  }
  queue_.clear();
  item_done_.notify_all();
}

void BatchRunner::TakeFront(std::unique_lock<std::mutex>& lock, bool wait) {
  if (wait && !window_.front()->done) {
    // Whatever is queued must be drawn for the front to be done.
    if (!queue_.empty()) work_ready_.notify_all();
    item_done_.wait(lock, [this] { return window_.front()->done; });
  }
  while (!window_.empty() && window_.front()->done) {
    group_.push_back(std::move(window_.front()));
    window_.pop_front();
    if (group_.size() >= kCommitGroup) {
      lock.unlock();
      CommitGroup(false);
      lock.lock();
    }
  }
}

void BatchRunner::CommitGroup(bool all) {
  if (group_.empty() || (!all && group_.size() < kCommitGroup)) return;
  std::vector<platform::StagedFile> staged;
  std::vector<Slot*> owners;
  for (const auto& slot : group_) {
    if (!slot->staged) continue;
    staged.push_back(slot->staged);
    owners.push_back(slot.get());
  }
  const std::vector<Error> errors = platform::CommitStagedFiles(staged);
  for (std::size_t i = 0; i < owners.size(); ++i) {
    owners[i]->staged = {};
    if (!errors[i]) continue;
    owners[i]->result.error = WriteFailure(owners[i]->item.shownPath, errors[i]);
  }
  // Taken out first: a report that throws must not leave half a group behind.
  std::vector<std::unique_ptr<Slot>> group = std::move(group_);
  group_.clear();
  for (const auto& slot : group) report_(slot->item, slot->result);
}

void BatchRunner::Allow(unsigned threads) {
  allowed_ = std::max(threads, 1u);
  window_limit_ = 4 * kChunk * allowed_;
}

void BatchRunner::Work(unsigned index) {
  // No allocation here: a thread that could not get memory for its own bookkeeping would end
  // the process.
  std::array<Slot*, kChunk> chunk{};
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [&] { return stopping_ || (!queue_.empty() && index < allowed_); });
    if (queue_.empty() || index >= allowed_) {
      if (stopping_) return;
      continue;
    }
    // The items are in list order, so those of one chunk usually reach the front together.
    std::size_t taken = 0;
    while (!queue_.empty() && taken < kChunk) {
      chunk[taken++] = queue_.front();
      queue_.pop_front();
    }
    lock.unlock();
    bool starved = false;
    for (std::size_t i = 0; i < taken; ++i) {
      Process(*chunk[i]);
      starved = starved || chunk[i]->result.error.code() == std::errc::not_enough_memory;
    }
    lock.lock();
    for (std::size_t i = 0; i < taken; ++i) chunk[i]->done = true;
    // Out of memory: one picture fewer in flight from now on (never none).
    if (starved && allowed_ > 1) Allow(allowed_ - 1);
    // The caller only ever waits for the front of the window: waking it for anything else
    // costs a futex call and a context switch for nothing.
    if (window_.front()->done) item_done_.notify_all();
  }
}

}  // namespace codicebarre::cli
