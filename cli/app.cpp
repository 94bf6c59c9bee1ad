#include "cli/app.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>

#include "cli/batch.h"
#include "cli/labels.h"
#include "cli/list.h"
#include "cli/naming.h"
#include "cli/options.h"
#include "cli/outputs.h"
#include "cli/progress.h"
#include "cli/row_rule.h"
#include "cli/scan_report.h"
#include "cli/text.h"
#include "engine/check_digit.h"
#include "engine/gs1_numbering.h"
#include "engine/gs1_symbols.h"
#include "engine/symbology.h"
#include "output/file.h"
#include "platform/atomic_file.h"
#include "platform/interrupt.h"
#include "platform/memory.h"
#include "platform/terminal.h"
#include "util/system_reason.h"

#ifndef CODICEBARRE_VERSION
#define CODICEBARRE_VERSION "?"
#endif

namespace codicebarre::cli {
namespace {

constexpr const char* kProgram = "codicebarre-cli";
// A batch this long earns a progress display on a terminal.
constexpr std::size_t kProgressFrom = 300;

void Error(const std::string& message) {
  platform::WriteText(stderr, std::string(kProgram) + ": " + message + "\n");
}

// Says why the run stops and gives its exit status, as the failure's kind decides.
int Fail(const codicebarre::Error& why, const std::string& said) {
  Error(said);
  return ExitStatus(why.kind());
}
int Fail(const codicebarre::Error& why) {
  return Fail(why, why.message());
}
int Fail(ErrorKind kind, const std::string& said) {
  return Fail(codicebarre::Error(kind, said), said);
}

// Standard output, every write checked: a full disk, a closed pipe or a file-size limit is an
// error of the run (exit status 1), never a silent loss. The first failure's errno is kept.
int g_stdoutError = 0;

bool Print(const std::string& line) {
  if (g_stdoutError) return false;
  errno = 0;
  if (!platform::WriteText(stdout, line + "\n") || std::ferror(stdout)) {
    g_stdoutError = errno ? errno : EIO;
    return false;
  }
  return true;
}

// Flushes and closes standard output; false (with the message printed) when anything written
// to it was lost.
bool CloseStdout() {
  errno = 0;
  if (!g_stdoutError && (std::fflush(stdout) != 0 || std::ferror(stdout)))
    g_stdoutError = errno ? errno : EIO;
  errno = 0;
  if (std::fclose(stdout) != 0 && !g_stdoutError) g_stdoutError = errno ? errno : EIO;
  if (!g_stdoutError) return true;
  Error("impossibile scrivere sullo standard output: " + SystemReasonFromErrno(g_stdoutError));
  return false;
}

// With the picture on standard output (--output -) every report line goes to standard error.
bool g_reportsToStderr = false;

// A report line: standard output, or standard error when that carries the picture.
void Report(const std::string& line) {
  if (g_reportsToStderr) {
    platform::WriteText(stderr, line + "\n");
  } else {
    Print(line);
  }
}

// Something the tool changed or skipped on the way, not an error: standard error, unless
// --quiet.
void Notice(const Options& o, const std::string& message) {
  if (!o.quiet) Error(message);
}

// --report's rows, in the order of the codes; written when the run ends.
std::optional<ReadinessReport> g_report;

// A picture read back: its row in the report, and under --scan=warn a warning when it does not
// read as its number (under --scan it was refused, and the error says so).
void ReadBackDone(const Options& o, const std::string& where, const std::string& code,
                  const std::string& file, const std::optional<readback::Readiness>& readiness,
                  const std::optional<readback::SymbolGrade>& grade,
                  const codicebarre::Error& error) {
  if (g_report)
    g_report->Add(code, file, readiness, error ? error.message() : std::string(), grade);
  // --grade: one line a file, what was asked for, even under --quiet.
  if (o.grade && grade)
    Report((file == "-" ? where : Escaped(file)) + ": " + readback::GradeStatusLine(*grade));
  if (o.scan == ScanMode::Warn && readiness && !readiness->Readable && !error)
    Error("attenzione: " + where + ": non leggibile: " + readiness->Reason + " (scritto comunque)");
}

// Writes --report's rows when the run ends; the run's status, or 1 when they cannot be written.
int SaveReport(const Options& o, int status) {
  // A run refused before anything was drawn (a usage error) writes no file, its report neither.
  if (!g_report || status == ExitStatus(ErrorKind::Usage)) return status;
  if (const codicebarre::Error why = g_report->Save(PathFromUtf8(*o.report)))
    return Fail(why,
                "impossibile scrivere il resoconto " + Escaped(*o.report) + ": " + why.message());
  if (!o.quiet) Report("resoconto della lettura in " + Escaped(*o.report));
  return status;
}

// "1 file scritto", "2 file scritti": the number with the noun that agrees with it.
std::string Counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The module pattern as the symbol draws it, an add-on after its gap of light modules.
std::string Pattern(const std::string& code, const Options& o, SymbologyChoice chosen) {
  SymbolSettings settings;
  const std::u16string text = FromUtf8(code);
  settings.Chosen = chosen;
  settings.Layout = o.layout;
  const Symbol symbol = DrawnSymbol(chosen, text);
  const SymbolParts parts = PartsOf(symbol.Kind, text, DrawsUpcA(settings, symbol));
  const TRenderContext context = EncodeParts(parts);
  std::string out(context.Pattern.View());
  if (context.AddOnBars.Length() > 0) {
    out.resize(static_cast<std::size_t>(GeometryOf(parts.Form).SymbolModules));
    out.append(static_cast<std::size_t>(GeometryOf(parts.Form).AddOnGap), '0');
    out += context.AddOnBars.View();
  }
  return out;
}

// "riga 7: «123»", the place a message is about.
std::string Where(const BatchItem& item) {
  return CodePlace(item.label, item.code);
}

// The picture alone on standard output, for a pipe (| lp); the caption goes to standard error.
int WriteToStdout(const Options& o, const Symbol& symbol, const BatchSettings& render) {
  const std::string code = ToUtf8(symbol.Code);
  FileResult file;
  try {
    file = RenderFile(symbol, render, *o.OutputFormat());
  } catch (const std::bad_alloc&) {
    return Fail(codicebarre::Error::OutOfMemory());
  }
  ReadBackDone(o, CodePlace("", code), code, "-", file.readiness, file.grade, file.error);
  if (file.error) return Fail(file.error, AboutCode("", code, file.error.message()));
  if (!o.quiet) Report(file.caption);
  if (o.dryRun) {
    Notice(o, "prova: niente scritto sullo standard output");
    return 0;
  }
  platform::SetBinaryMode(stdout);
  errno = 0;
  if (std::fwrite(file.bytes.data(), 1, file.bytes.size(), stdout) != file.bytes.size() ||
      std::ferror(stdout))
    g_stdoutError = errno ? errno : EIO;
  return 0;  // CloseStdout() reports a failed write
}

// One code on the command line: into --output, or named after the code in --out-dir (the
// current folder by default) exactly as a batch names it; --pattern only prints its pattern.
int RunOne(const Options& o, const BatchSettings& render, const platform::ReadFiles& kept) {
  const Symbol symbol = CheckedSymbol(o.codes.front(), o.check, o.symbology, o.indicator);
  const CheckedCode checked = Worded(symbol, o.check);
  if (checked.error && g_report)
    g_report->Add(o.codes.front(), "", std::nullopt, checked.error.message());
  if (checked.error)
    return Fail(checked.error, AboutCode("", o.codes.front(), checked.error.message()) +
                                   (o.pattern ? "" : ": nessun file scritto"));
  for (const std::string& note : checked.notes) Notice(o, AboutCode("", o.codes.front(), note));
  if (!checked.warning.empty()) Error(AboutCode("", checked.code, checked.warning));
  const std::string& code = checked.code;
  if (o.pattern) {
    Print(Pattern(code, o, o.symbology));
    return 0;
  }
  if (o.ToStdout()) return WriteToStdout(o, symbol, render);

  BatchItem item;
  item.code = code;
  item.symbol = symbol;
  // The user's own file (--output) is replaced as the user expects; a name the tool makes in
  // the folder keeps an existing file unless --overwrite.
  std::unique_ptr<platform::OutputFolder> folder;
  Destination destination;
  if (o.output) {
    item.format = *o.OutputFormat();
    item.shownPath = PathToUtf8(PathFromUtf8(*o.output));
    if (!o.dryRun) item.path = PathFromUtf8(*o.output);
#ifdef _WIN32
    // Plainly refused rather than the system's puzzling reason for "con.bmp" or "a?.bmp"; the
    // names the tool makes itself are safe already.
    const std::string file = PathToUtf8(PathFromUtf8(*o.output).filename());
    if (const codicebarre::Error why = RefuseWindowsName(file))
      return Fail(why, "impossibile scrivere " + Escaped(item.shownPath) + ": " + why.message());
#endif
  } else {
    item.format = *o.OutputFormat();
    const std::filesystem::path dir = PathFromUtf8(o.outDir.value_or("."));
    const std::string name = SafeFileStem(code) + std::string(Extension(item.format));
    item.shownPath = PathToUtf8(dir / PathFromUtf8(name));
    // A rehearsal leaves the folder as it is, stale temporaries included.
    if (!o.dryRun) {
      item.name = name;
      if (const auto e = platform::OutputFolder::Open(dir, &folder))
        return Fail(e, "cartella di uscita " + Escaped(PathToUtf8(dir)) + ": " + e.message() +
                           ": nessun file scritto");
      folder->NeverWrite(kept);
      destination = {folder.get(), o.overwrite};
    }
  }
  const BatchResult result = ProcessItem(item, render, destination);
  ReadBackDone(o, Where(item), item.code, item.shownPath, result.readiness, result.grade,
               result.error);
  if (result.error) return Fail(result.error, AboutCode("", item.code, result.error.message()));
  if (!o.quiet) {
    Report(result.caption);
    if (o.dryRun) {
      Report("prova: " + Escaped(item.shownPath) + " non scritto");
    } else if (!o.output) {
      Report("scritto " + Escaped(item.shownPath));
    }
  }
  return 0;
}

// Where the codes of a batch come from: the command line or a list.
class Source {
 public:
  explicit Source(const Options& o) : o_(o) {}

  // An unreadable list: the reason; nothing has been read then. countAhead: the progress
  // display wants the number of lines before the first code.
  codicebarre::Error Open(bool countAhead) {
    if (!o_.batch) return {};
    if (*o_.batch == "-") {
      if (platform::IsClosed(stdin)) return codicebarre::Error("lo standard input è chiuso");
      reader_.emplace(std::cin, o_.list, o_.encoding, o_.symbology);
      return {};
    }
    const std::filesystem::path path = PathFromUtf8(*o_.batch);
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status)) return codicebarre::Error("è una cartella");
    errno = 0;
    file_.open(path, std::ios::binary);
    if (!file_) {
      const int code = errno ? errno : ENOENT;
      return codicebarre::Error(SystemReasonFromErrno(code), {code, std::generic_category()});
    }
    // A regular file's encoding is settled on the whole file before anything is drawn: one
    // byte that is not UTF-8 at its end makes it Windows-1252 from its start. A pipe, a FIFO or
    // /dev/stdin would be drained by a look ahead; they are decided as they come.
    ListEncoding encoding = o_.encoding;
    regular_ = std::filesystem::is_regular_file(status);
    // A workbook (XLSX, ODS) is read whole, its sheet's rows in place of the text.
    std::shared_ptr<const lists::Sheet> sheet;
    codicebarre::Error refused;
    if (regular_ && ReadWorkbookList(path, o_.worksheet, &sheet, &refused)) {
      if (refused) return refused;
      ListLayout layout = o_.list;
      layout.widestRecord = WidestSheetRow(*sheet);
      if (countAhead) total_ = CountSheetLines(sheet, layout, o_.symbology);
      reader_.emplace(std::move(sheet), std::move(layout), o_.symbology);
      return {};
    }
    if (!o_.worksheet.empty())
      return codicebarre::Error(
          "--worksheet vale per una cartella di lavoro XLSX o ODS, e "
          "l'elenco è un file di testo");
    if (regular_) {
      std::ifstream scanning(path, std::ios::binary);
      ListEncodingCheck check = CheckListEncoding(scanning, o_.encoding);
      if (check.error) return check.error;
      encoding = check.encoding;
      note_ = std::move(check.note);
      // Counted ahead only for the progress display; otherwise the list is read once more.
      if (countAhead) {
        std::ifstream counting(path, std::ios::binary);
        total_ = CountListLines(counting, o_.list, encoding, o_.symbology);
      }
    }
    ListLayout layout = o_.list;
    // An optional column by number may lie beyond the first row when a later one reaches it.
    if (regular_ && AsksOptionalColumnByNumber(layout)) {
      std::ifstream measuring(path, std::ios::binary);
      layout.widestRecord = WidestListRecord(measuring, layout, encoding);
    }
    reader_.emplace(file_, std::move(layout), encoding, o_.symbology);
    return {};
  }

  // A note about the list's encoding, once.
  std::string TakeNote() {
    std::string note = std::move(note_);
    note_.clear();
    if (note.empty() && reader_) note = reader_->TakeNote();
    return note;
  }

  std::size_t Total() const { return o_.batch ? total_ : o_.codes.size(); }
  // A list in a regular file, which can be read to its end without waiting on anyone.
  bool Regular() const { return regular_; }

  bool Next(ListLine* line) {
    if (!reader_) {
      if (next_ >= o_.codes.size()) return false;
      line->number = next_ + 1;
      line->code = o_.codes[next_++];
      line->name.clear();
      line->error.clear();
      line->shownCode.clear();
      line->header.clear();
      line->warnings.clear();
      return true;
    }
    return reader_->Next(line);
  }

  std::string Label(const ListLine& line) const {
    return (reader_ ? "riga " : "codice ") + std::to_string(line.number);
  }
  codicebarre::Error ReadError() const {
    return reader_ ? reader_->ReadError() : codicebarre::Error();
  }

 private:
  const Options& o_;
  std::ifstream file_;
  std::optional<ListReader> reader_;
  std::size_t total_ = 0;
  std::size_t next_ = 0;
  std::string note_;
  bool regular_ = false;
};

int RunMany(const Options& o, const BatchSettings& render, const platform::ReadFiles& kept) {
  Source source(o);
  const bool showProgress = platform::IsTerminal(stderr) && !o.quiet;
  const std::string listName = o.batch && *o.batch != "-" ? Escaped(*o.batch) : "standard input";
  if (const codicebarre::Error why = source.Open(showProgress))
    return Fail(why, "impossibile leggere l'elenco " + listName + ": " + why.message());

  if (o.pattern) {
    int status = 0;
    ListLine line;
    // A failed standard output ends the run: nobody reads the rest.
    while (!g_stdoutError && source.Next(&line)) {
      if (const std::string note = source.TakeNote(); !note.empty()) Notice(o, note);
      if (!line.header.empty()) {
        Notice(o, source.Label(line) + ": intestazione saltata: \"" + Escaped(line.header) + "\"");
        continue;
      }
      for (const std::string& warning : line.warnings)
        Notice(o, source.Label(line) + ": " + warning);
      const RowSymbol row = RowToSymbol(line, o.check, o.symbology, RowUse::Pattern);
      const CheckedCode& checked = row.checked;
      if (!checked.error) {
        for (const std::string& note : checked.notes) Notice(o, source.Label(line) + ": " + note);
        if (!checked.warning.empty()) Notice(o, source.Label(line) + ": " + checked.warning);
        Print(Pattern(checked.code, o, row.kind));
      } else {
        Error(AboutCode(source.Label(line), row.shown, checked.error.message()));
        status = ExitStatus(checked.error.kind());
      }
    }
    if (const codicebarre::Error why = source.ReadError()) {
      // Columns the list does not have: a usage error, found before anything was read.
      if (why.kind() == ErrorKind::Usage)
        return Fail(why, why.message() + ": niente letto (--help per l'aiuto)");
      status = Fail(why, "impossibile leggere l'elenco " + listName + ": " + why.message());
    }
    return status;
  }

  const std::filesystem::path outDir = PathFromUtf8(o.outDir.value_or("."));
  std::unique_ptr<platform::OutputFolder> folder;
  {
    std::error_code ec;
    const auto status = std::filesystem::status(outDir, ec);
    if (!std::filesystem::is_directory(status))
      return Fail(ErrorKind::Io,
                  "cartella di uscita " + Escaped(PathToUtf8(outDir)) + " " +
                      (std::filesystem::exists(status) ? "non è una cartella" : "inesistente") +
                      ": nessun file scritto");
    // A rehearsal leaves the folder as it is, stale temporaries included.
    if (const auto e =
            o.dryRun ? codicebarre::Error() : platform::OutputFolder::Open(outDir, &folder))
      return Fail(e, "cartella di uscita " + Escaped(PathToUtf8(outDir)) + ": " + e.message() +
                         ": nessun file scritto");
    if (folder) folder->NeverWrite(kept);
  }

  unsigned jobs = o.jobs;
  if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
  if (!o.batch) jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, o.codes.size()));

  Progress progress(stderr, showProgress);
  std::size_t total = source.Total();
  progress.SetTotal(total);
  std::size_t written = 0, failed = 0, invalid = 0, wrongDigit = 0, done = 0;
  // A full disk (or quota) stops the batch at its first failure: every later file would fail
  // the same way. Those not written after it are counted, not reported one by one.
  codicebarre::Error outOfSpace;
  std::string stoppedAt;
  std::size_t notWritten = 0;
  BatchRunner* running = nullptr;
  auto report = [&](const BatchItem& item, const BatchResult& result) {
    ++done;
    if (outOfSpace && (result.cancelled || result.error)) {
      ++notWritten;
      return;
    }
    if (result.error && IsOutOfSpace(result.error)) {
      outOfSpace = result.error;
      stoppedAt = item.label;
      if (running) running->Stop();
    }
    if (result.error) progress.Clear();
    for (const std::string& warning : item.warnings) Notice(o, item.label + ": " + warning);
    if (render.readBack || render.grade)
      ReadBackDone(o, Where(item), item.code, item.shownPath, result.readiness, result.grade,
                   result.error);
    if (!result.error) {
      ++written;
      if (!o.quiet)
        Report(item.label + ": " + Escaped(item.shownPath) +
               (o.dryRun ? " (prova, non scritto)" : ""));
    } else {
      ++failed;
      Error(Where(item) + ": " + MidSentence(result.error.message()));
    }
    // Standard input is counted as it comes; a long one still earns the display.
    if (total >= kProgressFrom || done >= kProgressFrom) progress.Update(done);
  };

  FileNamer namer(o.format);
  {
    // Pictures in flight stay within half of what memory is left (or --memory), whatever the
    // number of threads: each is sized once per kind of code and file.
    const std::uint64_t budget =
        o.memoryMb > 0 ? std::uint64_t{o.memoryMb} << 20 : platform::MemoryLeft() / 2;
    std::map<std::tuple<std::size_t, int, FileKind>, std::uint64_t> memories;
    const auto memoryOf = [&](const BatchItem& item) {
      const int kind = item.ownKind && item.kind ? static_cast<int>(*item.kind) : -1;
      const auto key = std::make_tuple(item.code.size(), kind, item.format);
      auto it = memories.find(key);
      if (it == memories.end()) it = memories.emplace(key, PictureMemory(item, render)).first;
      return it->second;
    };
    BatchRunner runner(render, jobs, report, Destination{folder.get(), o.overwrite}, budget);
    running = &runner;
    if (runner.Threads() < jobs)
      Error("il sistema ha concesso solo " +
            (runner.Threads() == 1 ? std::string("un disegno alla volta")
                                   : std::to_string(runner.Threads()) + " disegni in parallelo") +
            " dei " + std::to_string(jobs) + " chiesti: si prosegue così");
    ListLine line;
    // A failed standard output ends the run: nobody reads the rest.
    while (!g_stdoutError && !outOfSpace && source.Next(&line)) {
      if (const std::string note = source.TakeNote(); !note.empty()) Notice(o, note);
      if (!line.header.empty()) {
        Notice(o, source.Label(line) + ": intestazione saltata: \"" + Escaped(line.header) + "\"");
        continue;
      }
      BatchItem item;
      item.label = source.Label(line);
      item.warnings = std::move(line.warnings);
      item.ownKind = !line.kind.empty();
      RowSymbol row = RowToSymbol(line, o.check, o.symbology, RowUse::Files, o.indicator);
      CheckedCode& checked = row.checked;
      item.code = std::move(row.shown);
      item.kind = row.kind;
      if (checked.error) {
        if (row.invalid) ++invalid;
        item.refused = std::move(checked.error);
      } else {
        item.code = std::move(checked.code);
        item.symbol = std::move(row.symbol);
        for (std::string& note : checked.notes) item.warnings.push_back(std::move(note));
        if (!checked.warning.empty()) {
          ++wrongDigit;
          item.warnings.push_back(std::move(checked.warning));
        }
        const FileNamer::Choice choice = namer.Next(item.code, line.name);
        if (!choice.refusal) {
          item.format = choice.format;
          if (!o.dryRun) item.name = choice.name;
          item.shownPath = PathToUtf8(outDir / PathFromUtf8(choice.name));
        } else {
          item.refused = codicebarre::Error("nome di file \"" + Escaped(line.name) +
                                            "\" rifiutato: " + choice.refusal.message());
        }
      }
      if (!item.refused) item.memory = memoryOf(item);
      runner.Add(std::move(item));
    }
    runner.Finish();
    running = nullptr;
  }
  progress.Clear();
  // The rest of a list in a file is counted; a pipe's is not waited for.
  bool restUnread = false;
  if (outOfSpace) {
    if (source.Regular()) {
      ListLine line;
      while (source.Next(&line))
        if (line.header.empty()) ++notWritten;
    } else {
      restUnread = true;
    }
  }

  // Found at the list's first row, before anything was drawn.
  if (const codicebarre::Error why = source.ReadError(); why && why.kind() == ErrorKind::Usage)
    return Fail(why, why.message() + ": nessun file scritto (--help per l'aiuto)");
  if (outOfSpace)
    return Fail(outOfSpace, SystemReason(outOfSpace.code()) + " dalla " + stoppedAt +
                                ": lavoro fermato, " +
                                Counted(written, "file scritto", "file scritti") + ", " +
                                Counted(failed + notWritten, "non scritto", "non scritti") +
                                (restUnread ? " e il resto dell'elenco non letto" : ""));
  int status = failed > 0 || invalid > 0 || g_stdoutError ? 1 : 0;
  if (const codicebarre::Error why = source.ReadError()) {
    Error("impossibile leggere l'elenco " + listName + " fino in fondo: " + why.message());
    status = 1;
  }
  if (!o.quiet || status != 0) {
    std::string summary =
        o.dryRun ? "prova: " + Counted(written, "disegno riuscito", "disegni riusciti") +
                       " e nessun file scritto, "
                 : Counted(written, "file scritto", "file scritti") + ", ";
    summary += Counted(failed, "non riuscito", "non riusciti");
    if (o.check == CheckMode::Verify || o.check == CheckMode::Add ||
        (o.check == CheckMode::Warn && invalid > 0))
      summary += ", " + Counted(invalid, "codice non valido", "codici non validi");
    if (wrongDigit > 0)
      summary += ", " + Counted(wrongDigit, "con cifra di controllo errata",
                                "con cifra di controllo errata");
    platform::WriteText(stderr, summary + "\n");
  }
  return status;
}

// A vector file's page depends on the options and the kind of symbol alone, so a run in which
// every code would be refused for its size is refused whole, before anything is drawn. A list may
// hold codes of any kind; codes on the command line are of the kinds they are. A picture too
// large for every kind the run may draw (--height, --dpi) is refused likewise; one too large for
// its code's kind fails that code.
codicebarre::Error RunSizeRefusal(const Options& o, const BatchSettings& render) {
  const std::optional<FileKind> format = o.OutputFormat();
  if (!format) return {};
  std::vector<Symbology> kinds;
  if (!IsVector(*format)) {
    kinds = o.symbology ? std::vector<Symbology>{*o.symbology}
                        : std::vector<Symbology>{Symbology::Ean8, Symbology::UpcE, Symbology::Ean13,
                                                 Symbology::UpcA};
  } else if (o.batch && o.list.kind) {
    // Each row may name its own.
    for (const KindRow* k : Kinds()) kinds.push_back(k->Kind);
  } else if (o.symbology) {
    kinds = {*o.symbology};
  } else if (o.batch) {
    kinds = {Symbology::Ean13, Symbology::UpcA, Symbology::Ean8};
  } else {
    for (const std::string& code : o.codes)
      if (const CheckedCode checked = Checked(code, o.check, o.symbology); !checked.error) {
        const Symbology kind = SymbologyOf(FromUtf8(checked.code));
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
      }
  }
  // The smaller symbols first (narrower than the EAN-13: EAN-8, UPC-E): the smallest's refusal
  // is the one reported.
  std::stable_partition(kinds.begin(), kinds.end(), [](Symbology kind) {
    return GeometryOf(kind).SymbolModules < GeometryOf(SymbolForm::Ean13).SymbolModules;
  });
  codicebarre::Error first;
  for (const Symbology kind : kinds) {
    codicebarre::Error why = KindSizeRefusal(kind, render, *format);
    if (!why) return {};
    if (!first) first = std::move(why);
  }
  if (!first) return {};
  const std::string kind = SymbologyName(kinds.front());
  // The options ask for a picture no code of the run can have: a usage error.
  return codicebarre::Error(
      ErrorKind::Usage, (kinds.size() == 1 ? kind : "nessun codice ci sta, nemmeno un " + kind) +
                            ": " + first.message() + ": nessun file scritto");
}

// --new-gtins: the numbers, one a line; the used ones read from --used (a number a line, the
// first field of a line separated by ";", "," or a tab).
int PrintNewGtins(const Options& o) {
  std::vector<std::string> used;
  if (o.used) {
    std::ifstream in(PathFromUtf8(*o.used), std::ios::binary);
    // A file it cannot read is an I/O failure, as an unreadable --batch list is.
    if (!in) return Fail(ErrorKind::Io, "--used: non si apre il file «" + *o.used + "»");
    if (!gs1::ReadUsedNumbers(in, &used))
      return Fail(ErrorKind::Io, "--used: lettura non riuscita del file «" + *o.used + "»");
  }
  std::vector<std::string> gtins;
  if (const codicebarre::Error why =
          gs1::NewGtin13s(*o.newGtins, static_cast<std::size_t>(*o.count), used, &gtins))
    return Fail(why, "--new-gtins: " + why.message());
  std::string text;
  for (const std::string& g : gtins) text += g + "\n";
  text.pop_back();
  Print(text);
  return CloseStdout() ? 0 : 1;
}

int Run(int argc, const char* const* argv) {
  std::ios::sync_with_stdio(false);
  platform::KeepFreedMemoryForReuse();
  Options o;
  if (const codicebarre::Error why = ParseOptions(argc, argv, &o))
    return Fail(why, why.message() + " (--help per l'aiuto)");
  if (o.help || o.version || o.listSheets) {
    Print(o.help      ? std::string(kUsage, std::strlen(kUsage) - 1)
          : o.version ? std::string(kProgram) + " " + CODICEBARRE_VERSION
                      : SheetList(o));
    return CloseStdout() ? 0 : 1;
  }
  if (o.newGtins) return PrintNewGtins(o);
  // Before anything is drawn: the list is identified once, and no name the run writes is
  // one it reads.
  const platform::ReadFiles read = FilesRead(o);
  if (const codicebarre::Error why = CheckReportAndOutput(o)) return Fail(why);
  if (o.report)
    if (const codicebarre::Error why =
            CheckWrittenName("--report", *o.report, PathFromUtf8(*o.report), read))
      return Fail(why);
  const platform::ReadFiles kept = NamesKept(o, read);
  if (o.Labels()) {
    if (o.ToStdout() && !o.dryRun && platform::IsTerminal(stdout))
      return Fail(ErrorKind::Usage,
                  "--output - scrive le etichette sullo standard output, che qui è un terminale: "
                  "mandarle a un file o a un programma (| lp)");
    if (o.report) g_report.emplace();
    bool stdoutSaid = false;
    const int status =
        SaveReport(o, RunLabels(o, g_report ? &*g_report : nullptr, kept, &stdoutSaid));
    if (stdoutSaid) {
      // Said once already, with its reason.
      std::fclose(stdout);
      return 1;
    }
    return CloseStdout() ? status : 1;
  }
  if (o.ToStdout()) {
    // A picture is no text for a terminal; the reports leave the way free for it.
    if (!o.dryRun && platform::IsTerminal(stdout))
      return Fail(ErrorKind::Usage,
                  "--output - scrive il disegno sullo standard output, che qui è un terminale: "
                  "mandarlo a un file o a un programma (| lp)");
    g_reportsToStderr = true;
  }
  const ResolvedSizes sizes = ResolveSizes(o);
  // Sizes no picture can have were refused with the options.
  if (!o.pattern) {
    if (sizes.physical && !o.quiet) Report(sizes.achieved);
    if (!sizes.reduction.empty() && !o.quiet) Report(sizes.reduction);
    if (!sizes.warning.empty()) Error(sizes.warning);
    if (!sizes.reductionWarning.empty()) Error(sizes.reductionWarning);
  }
  if (!o.pattern)
    if (const codicebarre::Error why = RunSizeRefusal(o, sizes.render)) return Fail(why);
  if (o.report) g_report.emplace();
  const int status = SaveReport(o, o.batch || o.codes.size() > 1 ? RunMany(o, sizes.render, kept)
                                                                 : RunOne(o, sizes.render, kept));
  return CloseStdout() ? status : 1;
}

}  // namespace

int Main(int argc, const char* const* argv) {
  platform::ExitCleanlyOnSignals(kProgram);
  platform::ExitCleanlyOnUncaughtException(kProgram);
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Nothing here may allocate: the message is a constant, and the temporaries are removed
    // from the list kept of them.
    platform::RemoveTemporariesForExit();
    platform::WriteText(stderr, "codicebarre-cli: memoria insufficiente: lavoro interrotto\n");
    return ExitStatus(ErrorKind::Memory);
  } catch (...) {
    // The last resort: whatever else escaped is said in Italian, and nothing is left behind.
    platform::RemoveTemporariesForExit();
    platform::WriteText(stderr, std::string(kProgram) + ": " +
                                    UncaughtMessage(std::current_exception()) +
                                    ": lavoro interrotto\n");
    return ExitStatus(ErrorKind::Internal);
  }
}

}  // namespace codicebarre::cli
