#pragma once
// Drawing many codes on several threads. Every decision that shows in the result (file names,
// counters, the order of the report) is made before drawing, in the order of the list; the
// threads only draw, encode and write.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/naming.h"
#include "engine/symbol.h"
#include "graphics/bitmap.h"
#include "platform/atomic_file.h"
#include "readback/grade.h"
#include "readback/readiness.h"
#include "util/error.h"

namespace codicebarre::cli {

// What --scan does with a picture that does not read back as its number.
enum class ScanMode {
  Off,     // not read back (unless for --report)
  Refuse,  // --scan: the file is not written
  Warn,    // --scan=warn: written, with a warning
};

// What a run draws and writes: the symbol's settings, the same for every code (its Kind is
// decided for each code from its text), and how its files are written (FileFormat's Depth and
// TextAsText; the resolution is the symbol's).
struct BatchSettings {
  SymbolSettings symbol;
  int depth = 0;
  bool textAsText = false;
  // Read every picture back before it is written (--scan, or --report for its figures).
  bool readBack = false;
  ScanMode scan = ScanMode::Off;
  // The printer resolution a vector file is read back at: --dpi, or 300.
  double readBackDpi = readback::kDefaultPrinterDpi;
  // The predicted print-quality grade of every picture, for this printer (--grade), and the
  // least a file may have to be written (--grade-min).
  std::optional<readback::PrinterModel> grade;
  std::optional<double> gradeMin;
};

struct BatchItem {
  std::string label;  // "riga 12" or "codice 2"; empty for a lone code
  std::string code;   // UTF-8, exactly as given
  // The code resolved once by the row rule (cli/row_rule.h): what is drawn. Its Code is code.
  Symbol symbol;
  std::filesystem::path path;  // a file the user named (--output); empty: see name
  std::string name;            // or a name in the Destination's folder, "/" between components
  std::string shownPath;       // where the picture goes, for messages, UTF-8
  FileKind format = FileKind::Bmp;
  Error refused;                      // set: nothing is drawn, for this reason
  std::uint64_t memory = 0;           // bytes its drawing holds at most (PictureMemory); 0: few
  std::vector<std::string> warnings;  // what the list reader changed, reported with the item
  // The row's own symbology (a list's --symbology-column) in place of the run's.
  bool ownKind = false;
  SymbologyChoice kind;
};

struct BatchResult {
  Error error;             // set: not drawn, or not written when there was a path; why, one line
  bool cancelled = false;  // not drawn, after BatchRunner::Stop
  std::string caption;  // "Dimensioni: WxH" of a picture, "Dimensioni: W x H mm" of a page; UTF-8
  std::optional<readback::Readiness> readiness;  // when read back
  std::optional<readback::SymbolGrade> grade;    // when graded
};

// The picture of the code in the layout and sizes of the options (the screen layout's is exactly
// the preview's), or the error when the engine refuses the size or the settings draw nothing.
struct PictureResult {
  gfx::Bitmap picture;
  std::string caption;  // "Dimensioni: WxH", UTF-8
  Error error;
  std::optional<readback::Readiness> readiness;  // with options.readBack
  std::optional<readback::SymbolGrade> grade;    // with options.grade
};
PictureResult RenderPicture(const Symbol& symbol, const BatchSettings& options);
// The same for a code already checked, drawn as DrawnSymbol(options.symbol.Chosen, code).
PictureResult RenderPicture(const std::u16string& code, const BatchSettings& options);

// The same picture as a whole file in the given format, or the error.
struct FileResult {
  std::vector<std::uint8_t> bytes;
  std::string caption;  // as BatchResult::caption
  Error error;
  std::optional<readback::Readiness> readiness;  // with options.readBack
  std::optional<readback::SymbolGrade> grade;    // with options.grade
};

// Under --scan, a picture that does not read back as its number is refused: the error says why
// (Italian), and nothing is written.
Error ScanRefusal(const std::optional<readback::Readiness>& readiness,
                  const BatchSettings& options);
FileResult RenderFile(const Symbol& symbol, const BatchSettings& options, FileKind format);
FileResult RenderFile(const std::u16string& code, const BatchSettings& options, FileKind format);

// Under --grade-min, a picture predicted below it (or that cannot be graded) is refused: the
// error says why, and nothing is written.
Error GradeRefusal(const std::optional<readback::SymbolGrade>& grade, const BatchSettings& options);

// Why no code of this kind fits a file of this format at these settings (its page or picture too
// large), or success. Such a size depends on the settings and the kind alone, not on the digits.
Error KindSizeRefusal(Symbology kind, const BatchSettings& options, FileKind format);

// The output folder of a batch. Names in it are the tool's own: no link is followed, and an
// existing file is kept (and the item fails) unless replace is set (--overwrite).
struct Destination {
  platform::OutputFolder* folder = nullptr;
  bool replace = false;
};

// A file that could not be written, for the report; the system's reason code is kept.
Error WriteFailure(const std::string& shownPath, const Error& error);

// A full disk or an exhausted quota: every further file would fail as well.
bool IsOutOfSpace(const Error& error);

// Draws one item and writes its file (through a temporary name, renamed when complete): the
// user's file at item.path, or item.name in the destination's folder. With staged, a file in
// the folder is only staged (platform::OutputFolder::Stage) and the caller commits it. Safe to
// call from several threads at once.
// The bytes drawing the item holds at once, at most: its picture and its file beside it; 0 for
// a vector file that is not read back, or what draws nothing.
std::uint64_t PictureMemory(const BatchItem& item, const BatchSettings& settings) noexcept;

// Never throws: a failure of any kind, memory included, fails the item with its message.
BatchResult ProcessItem(const BatchItem& item, const BatchSettings& options,
                        const Destination& destination = {},
                        platform::StagedFile* staged = nullptr) noexcept;

class BatchRunner {
 public:
  // report runs on the thread that calls Add and Finish, once per item, in the order of Add.
  using Report = std::function<void(const BatchItem&, const BatchResult&)>;

  // jobs threads draw (1: everything runs on the caller's thread), each taking a few items at
  // once. At most a few dozen items per thread are in flight (only one picture per thread), so
  // memory does not grow with the length of the list. Files
  // are staged by the threads and committed in groups, in list order, before they are
  // reported: one flush to the disk per group instead of one per file.
  // When the system will not start as many threads as asked (a memory or process limit), the
  // batch goes on with those that started, or on the caller's thread; Threads() tells.
  // memory: the bytes the pictures in flight may hold together (BatchItem::memory); a thread
  // waits for others to finish before it draws beyond it, whatever jobs says, and one picture is
  // always drawn. 0: no limit.
  BatchRunner(BatchSettings options, unsigned jobs, Report report, Destination destination = {},
              std::uint64_t memory = 0);
  ~BatchRunner();
  BatchRunner(const BatchRunner&) = delete;
  BatchRunner& operator=(const BatchRunner&) = delete;

  // Queues an item; waits while the window of items in flight is full, reporting those done.
  void Add(BatchItem item);
  // Waits for every item and reports the rest.
  void Finish();
  // Items not yet drawn are not drawn: each is reported with cancelled set. For a disk that
  // is full, where every further file fails the same way. Safe to call from the report.
  void Stop();
  // The threads that draw (1 when it is the caller's).
  unsigned Threads() const {
    return workers_.empty() ? 1u : static_cast<unsigned>(workers_.size());
  }

 private:
  struct Slot {
    BatchItem item;
    BatchResult result;
    platform::StagedFile staged;  // set when the result is ok and the item has a path
    bool done = false;
  };

  void Work(unsigned index);
  // Only the threads of index below threads take work; called with the lock held.
  void Allow(unsigned threads);
  void Process(Slot& slot);
  // Moves finished items from the front of the window to the group waiting for its commit;
  // with wait, waits for the front one. Called with the lock held.
  void TakeFront(std::unique_lock<std::mutex>& lock, bool wait);
  // Commits the waiting group when it is full (or with all) and reports it. Only the thread
  // that calls Add and Finish touches the group.
  void CommitGroup(bool all);

  BatchSettings options_;
  Report report_;
  Destination destination_;
  std::size_t window_limit_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable item_done_;
  std::deque<std::unique_ptr<Slot>> window_;  // list order, oldest first
  std::deque<Slot*> queue_;                   // waiting for a thread
  std::vector<std::thread> workers_;
  bool stopping_ = false;
  unsigned active_ = 0;   // threads started
  unsigned allowed_ = 0;  // of them, those that take work: fewer after running out of memory,
                          // or when the pictures are too large for the budget
  std::uint64_t memory_limit_ = 0;
  std::uint64_t largest_ = 0;                 // the largest BatchItem::memory queued
  std::vector<std::unique_ptr<Slot>> group_;  // done, in list order, waiting for the commit
};

}  // namespace codicebarre::cli
