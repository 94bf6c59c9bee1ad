#include "cli/labels.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

#include "cli/list.h"
#include "cli/options.h"
#include "cli/outputs.h"
#include "cli/row_rule.h"
#include "cli/scan_report.h"
#include "cli/text.h"
#include "engine/check_digit.h"
#include "engine/gs1_symbols.h"
#include "engine/label_design/label_design.h"
#include "engine/picture_size.h"
#include "engine/sheets/maker_sheets.h"
#include "output/file.h"
#include "output/pages.h"
#include "output/zpl.h"
#include "platform/atomic_file.h"
#include "platform/local_date.h"
#include "platform/print_queue.h"
#include "platform/terminal.h"
#include "readback/grade.h"
#include "readback/readiness.h"
#include "util/decimal.h"
#include "util/system_reason.h"
#include "util/unicode.h"

namespace codicebarre::cli {
namespace {

constexpr const char* kProgram = "codicebarre-cli";
void Say(const std::string& message) {
  platform::WriteText(stderr, std::string(kProgram) + ": " + message + "\n");
}

// Says why the run stops and gives its exit status, as the failure's kind decides.
int Fail(const Error& why, const std::string& said) {
  Say(said);
  return ExitStatus(why.kind());
}
// Options that cannot make these labels.
int Refuse(const std::string& said) {
  return Fail(Error(ErrorKind::Usage, said), said);
}

bool ParseNumber(std::string_view text, double* value, std::string* why) {
  const std::optional<double> read = ReadDecimal(text, why);
  if (read) *value = *read;
  return read.has_value();
}

// Splits "50x30", "50×30" or "50X30" (separator 'x'), or "7.5,15" (separator ',').
bool SplitPair(std::string_view text, char separator, std::string_view* a, std::string_view* b) {
  std::size_t at = std::string_view::npos, length = 1;
  if (separator == 'x') {
    at = text.find_first_of("xX");
    if (const std::size_t times = text.find("×"); times < at) {
      at = times;
      length = std::string_view("×").size();
    }
  } else {
    // "7.5,15" or, with decimal commas, "7,5;15".
    at = text.find(';');
    if (at == std::string_view::npos) at = text.find(',');
  }
  if (at == std::string_view::npos) return false;
  *a = text.substr(0, at);
  *b = text.substr(at + length);
  return true;
}

std::string Mm(double v) {
  return ShortDecimal(v, 2);
}

// "0,361"
std::string Decimal3(double v) {
  return DecimalComma(v, 3);
}

std::string NotPrinted(int rows) {
  return rows == 1 ? "1 riga non stampata" : std::to_string(rows) + " righe non stampate";
}

// How the labels are read back (--scan, --report): as the device draws them.
struct LabelReadBack {
  bool on = false;
  double dpi = readback::kDefaultPrinterDpi;
  int depth = 0;
  ReadinessReport* report = nullptr;
  std::optional<readback::PrinterModel> grade;  // --grade, --grade-min
  // Where a label's symbol goes, for the report: the file of the page it lands on.
  std::function<std::string(int page)> file;
};

// Reads the codes (list or command line) and composes the pages into the sink. Rows that cannot
// be drawn are reported and leave their cells empty (*rowsRefused counts them), as do, under
// --scan, labels whose symbol does not read back as its number; a label too small for a row's
// symbol stops the run with that error.
// The design --design names: a built-in one, or a .etichetta file (at most 1 MB), checked.
Error LoadDesign(const std::string& name, const SheetTemplate& sheet, design::LabelDesign* d) {
  if (design::BuiltIn(name, sheet.LabelWidthMm, sheet.LabelHeightMm, d)) return {};
  std::ifstream in(PathFromUtf8(name), std::ios::binary);
  if (!in) {
    std::string names;
    for (const std::string& n : design::BuiltInNames()) names += (names.empty() ? "" : ", ") + n;
    return Error("--design " + Escaped(name) + ": né un file che si possa leggere né un modello (" +
                 names + ")");
  }
  std::string text;
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (text.size() > (1u << 20)) return Error("--design " + Escaped(name) + ": file oltre 1 MB");
  }
  if (Error e = design::FromJson(text, d))
    return Error("--design " + Escaped(name) + ": " + e.message());
  const std::vector<design::Problem> problems = design::Check(*d);
  if (!problems.empty()) {
    std::string said = "--design " + Escaped(name) + ": ";
    for (std::size_t i = 0; i < problems.size(); ++i)
      said += (i ? "; " : "") + design::Describe(problems[i], *d);
    return Error(said);
  }
  return {};
}

// A label design with fields, as a run draws it: its columns are the list's text columns, in
// order (Column "1" is the first of them).
struct FieldsRun {
  design::LabelDesign design;
  int year = 2000, month = 1, day = 1;  // today
};

Error Compose(const Options& o, const SheetTemplate& sheet, const LabelSettings& settings,
              const LabelReadBack& readBack, PageSink& sink, int* rowsRefused, int* labels,
              int* pages, bool* columnsRefused,
              const std::function<void(Symbology, const LabelPlan&)>& tell,
              const FieldsRun* fields = nullptr) {
  std::vector<Symbology> told;
  long long designLabels = 0;  // the labels (rows) a design has drawn: its counters' count
  std::ifstream file;
  std::optional<ListReader> reader;
  if (o.batch) {
    if (*o.batch == "-") {
      reader.emplace(std::cin, o.list, o.encoding, o.symbology);
    } else {
      errno = 0;
      file.open(PathFromUtf8(*o.batch), std::ios::binary);
      if (!file) {
        const int code = errno ? errno : ENOENT;
        return Error("impossibile leggere l'elenco " + Escaped(*o.batch) + ": " +
                     SystemReasonFromErrno(code));
      }
      ListLayout layout = o.list;
      std::shared_ptr<const lists::Sheet> workbook;
      Error refused;
      std::error_code ec;
      const bool regular = std::filesystem::is_regular_file(PathFromUtf8(*o.batch), ec);
      if (regular && ReadWorkbookList(PathFromUtf8(*o.batch), o.worksheet, &workbook, &refused)) {
        if (refused)
          return Error("impossibile leggere l'elenco " + Escaped(*o.batch) + ": " +
                       refused.message());
        layout.widestRecord = WidestSheetRow(*workbook);
        reader.emplace(std::move(workbook), std::move(layout), o.symbology);
      } else if (!o.worksheet.empty()) {
        return Error("--worksheet vale per una cartella di lavoro XLSX o ODS, e l'elenco " +
                     Escaped(*o.batch) + " è un file di testo");
      } else {
        // An optional column by number may lie beyond the first row when a later one reaches
        // it.
        if (AsksOptionalColumnByNumber(layout) && regular) {
          std::ifstream measuring(PathFromUtf8(*o.batch), std::ios::binary);
          layout.widestRecord = WidestListRecord(measuring, layout, o.encoding);
        }
        reader.emplace(file, std::move(layout), o.encoding, o.symbology);
      }
    }
  }
  const bool roll = !o.sheet;
  PageComposer composer(sheet, settings, o.start - 1,
                        [&sink](const Drawing& page) { return sink.Page(page); });
  std::size_t next = 0;
  ListLine line;
  auto nextLine = [&]() {
    if (reader) return reader->Next(&line);
    if (next >= o.codes.size()) return false;
    line = ListLine();
    line.number = next + 1;
    line.code = o.codes[next++];
    return true;
  };
  while (nextLine()) {
    const std::string where = (reader ? "riga " : "codice ") + std::to_string(line.number);
    if (!line.header.empty()) {
      if (!o.quiet) Say(where + ": intestazione saltata: \"" + Escaped(line.header) + "\"");
      continue;
    }
    if (!o.quiet)
      for (const std::string& w : line.warnings) Say(where + ": " + w);
    // The rule a batch applies to its rows, for labels.
    RowSymbol row = RowToSymbol(line, o.check, o.symbology, RowUse::Labels);
    struct {
      std::string code;
      Error refused;
      std::string warning;
    } checked{std::move(row.checked.code), std::move(row.checked.error),
              std::move(row.checked.warning)};
    const std::string& shown = row.shown;
    if (!o.quiet && !checked.refused)
      for (const std::string& note : row.checked.notes) Say(where + ": " + note);
    LabelContent content;
    content.Chosen = row.kind;
    const std::string file = readBack.file(composer.PagesDone() + 1);
    std::optional<readback::Readiness> readiness;
    std::optional<readback::SymbolGrade> grade;
    if (!checked.refused) {
      content.Code = FromUtf8(checked.code);
      for (std::size_t i = 0; i < line.texts.size() && i < 2; ++i)
        content.Lines[i] = FromUtf8(line.texts[i]);
      // The second text column is the price: written as the print window writes it (a design
      // says where its price is).
      if (line.texts.size() > 1 && !fields) {
        std::string why;
        if (const std::optional<std::string> price = PriceLine(line.texts[1], &why))
          content.Lines[1] = FromUtf8(*price);
        else
          checked.refused = Error(why);
      }
    }
    if (!checked.refused && !fields) {
      if (readBack.on) {
        const LabelPlan* plan = nullptr;
        if (Error e = composer.Plan(content.Code, &plan, content.Chosen))
          return e.Reworded(AboutCode(where, shown, e.message()));
        if (Result<readback::Readiness> read =
                readback::CheckLabel(*plan, content, readBack.dpi, readBack.depth))
          readiness = std::move(*read);
        else
          checked.refused =
              read.error().Reworded("lettura di controllo: " + read.error().message());
        if (readiness && o.scan == ScanMode::Refuse && !readiness->Readable)
          checked.refused = Error("non leggibile: " + readiness->Reason);
      }
      if (readBack.grade) {
        const LabelPlan* plan = nullptr;
        if (Error e = composer.Plan(content.Code, &plan, content.Chosen))
          return e.Reworded(AboutCode(where, shown, e.message()));
        grade = readback::GradeLabel(*plan, content, *readBack.grade);
        if (o.grade) Say(AboutCode(where, shown, readback::GradeStatusLine(*grade)));
        if (!checked.refused && o.gradeMin &&
            !(grade->Graded && grade->Grade + 1e-9 >= *o.gradeMin))
          checked.refused =
              Error(grade->Graded ? "grado previsto " + readback::GradeText(*grade) + " (" +
                                        std::string(1, grade->Letter) + "), sotto " +
                                        ShortDecimal(*o.gradeMin, 1) +
                                        ", limitato da: " + readback::ParameterName(grade->Limit)
                                  : "grado previsto non disponibile (" + grade->WhyNot + ")");
      }
    }
    // A design's labels, each copy drawn with its own counter; a field that cannot be drawn
    // leaves the row's cells empty, named.
    std::vector<Drawing> drawn;
    if (fields && !checked.refused) {
      const int copies = sink.PrintsCopies() ? 1 : o.copies;
      for (int c = 0; c < copies && !checked.refused; ++c) {
        design::RowData data;
        data.Code = content.Code;
        data.Chosen = content.Chosen;
        data.Cells = line.texts;
        data.Year = fields->year;
        data.Month = fields->month;
        data.Day = fields->day;
        for (const design::Field& f : fields->design.Fields)
          if (f.Kind == design::FieldKind::Counter) {
            data.Counter =
                design::CounterValue(f, designLabels, c, o.copies,
                                     o.counter ? std::optional(o.counter->first) : std::nullopt,
                                     o.counter ? std::optional(o.counter->second) : std::nullopt);
            break;
          }
        Drawing label;
        std::vector<design::PlacedSymbol> symbols;
        if (Error e = design::DrawDesign(fields->design, data, settings, &label, &symbols)) {
          checked.refused = e;
          break;
        }
        drawn.push_back(std::move(label));
        // Each symbol read back as it is drawn in its box, the first copy's; the report takes
        // the first symbol's reading.
        for (std::size_t k = 0; readBack.on && c == 0 && k < symbols.size(); ++k) {
          Result<readback::Readiness> read = readback::CheckLabel(
              symbols[k].Plan, symbols[k].Content, readBack.dpi, readBack.depth);
          const std::string field =
              "campo " + std::to_string(symbols[k].FieldIndex + 1) + " (" +
              design::FieldKindName(fields->design.Fields[symbols[k].FieldIndex].Kind) + "): ";
          if (!read) {
            checked.refused =
                read.error().Reworded(field + "lettura di controllo: " + read.error().message());
            break;
          }
          if (!read->Readable) {
            if (o.scan == ScanMode::Refuse) {
              checked.refused = Error(field + "non leggibile: " + read->Reason);
            } else if (o.scan == ScanMode::Warn) {
              Say("attenzione: " +
                  AboutCode(where, shown,
                            field + "non leggibile: " + read->Reason + " (stampata comunque)"));
            }
          }
          if (!readiness) readiness = std::move(*read);
          if (checked.refused) break;
        }
      }
    }
    if (readBack.report)
      readBack.report->Add(shown, file, readiness,
                           checked.refused ? checked.refused.message() : std::string(), grade);
    if (checked.refused) {
      ++*rowsRefused;
      const std::string said = AboutCode(where, shown, checked.refused.message());
      // A roll has no cell to keep: its label is simply not printed.
      if (roll) {
        Say(said + ": nessuna etichetta stampata");
        continue;
      }
      PageComposer::Skipped at;
      if (Error e = composer.Skip(o.copies, &at)) return e;
      Say(said + ": etichetta lasciata vuota (pagina " + std::to_string(at.page) + ", posto " +
          std::to_string(at.cell) + (o.copies > 1 ? " e seguenti" : "") + ")");
      continue;
    }
    if (!checked.warning.empty()) Say(AboutCode(where, shown, checked.warning));
    if (fields) {
      for (const Drawing& label : drawn)
        if (Error e = composer.AddDrawn(label))
          return e.Reworded(AboutCode(where, shown, e.message()));
      ++designLabels;
      continue;
    }
    if (o.scan == ScanMode::Warn && readiness && !readiness->Readable)
      Say("attenzione: " + CodePlace(where, shown) + ": non leggibile: " + readiness->Reason +
          " (stampata comunque)");
    // The row's symbol as the row rule resolved it: its text is not resolved again.
    if (Error e = composer.Add(content, row.symbol, sink.PrintsCopies() ? 1 : o.copies))
      return e.Reworded(AboutCode(where, shown, e.message()));
    // What each kind of symbol gets on these labels, at its first label.
    if (tell) {
      const Symbology kind = row.symbol.Kind;
      if (std::find(told.begin(), told.end(), kind) == told.end()) {
        told.push_back(kind);
        const LabelPlan* plan = nullptr;
        if (!composer.Plan(content.Code, &plan, content.Chosen)) tell(kind, *plan);
      }
    }
  }
  if (reader && reader->FailedOnColumns()) {
    *columnsRefused = true;
    return reader->ReadError();
  }
  if (reader && reader->ReadError())
    return Error("impossibile leggere l'elenco " + Escaped(*o.batch) + ": " +
                 reader->ReadError().message());
  if (Error e = composer.Finish()) return e;
  *labels = composer.LabelsDrawn() * (sink.PrintsCopies() ? o.copies : 1);
  *pages = composer.PagesDone() * (sink.PrintsCopies() ? o.copies : 1);
  if (*pages == 0) return Error("nessuna etichetta da stampare");
  return {};
}

}  // namespace

Error ParseMmPair(std::string_view option, std::string_view text, char separator,
                  std::pair<double, double>* value) {
  std::string_view a, b;
  double x = 0, y = 0;
  const bool zeroAllowed = separator != 'x';
  std::string why;
  const bool split = SplitPair(text, separator, &a, &b);
  const bool read = split && ParseNumber(a, &x, &why) && ParseNumber(b, &y, &why);
  if (!why.empty()) return Error(std::string(option) + ": " + why);
  if (!read || x < 0 || y < 0 || (!zeroAllowed && (x == 0 || y == 0)) || x > 10000 || y > 10000)
    return Error(std::string(option) + " vuole " +
                 (separator == 'x' ? "LARGHEZZAxALTEZZA in millimetri (50x30)"
                                   : "due misure in millimetri separate da virgola (7.5,15.5)") +
                 ", non \"" + std::string(text) + "\"");
  *value = {x, y};
  return {};
}

Error ParseGrid(std::string_view text, std::pair<int, int>* value) {
  std::string_view a, b;
  int c = 0, r = 0;
  if (!SplitPair(text, 'x', &a, &b) ||
      std::from_chars(a.data(), a.data() + a.size(), c).ptr != a.data() + a.size() ||
      std::from_chars(b.data(), b.data() + b.size(), r).ptr != b.data() + b.size() || a.empty() ||
      b.empty() || c < 1 || r < 1 || c > 100 || r > 100)
    return Error("--grid vuole COLONNExRIGHE da 1 a 100 (3x8), non \"" + std::string(text) + "\"");
  *value = {c, r};
  return {};
}

Error ParsePage(std::string_view text, std::pair<double, double>* value) {
  const std::string lower = AsciiLower(text);
  if (lower == "a4") {
    *value = {210, 297};
  } else if (lower == "a5") {
    *value = {148, 210};
  } else if (lower == "letter") {
    *value = {215.9, 279.4};
  } else if (Error e = ParseMmPair("--page", text, 'x', value)) {
    if (e.message().rfind("--page: ", 0) == 0) return e;  // a number written with two marks
    return Error("--page vuole A4, A5, Letter o LARGHEZZAxALTEZZA in millimetri, non \"" +
                 std::string(text) + "\"");
  }
  return {};
}

namespace {
std::vector<std::filesystem::path> MakerFolders(const Options& o) {
  std::vector<std::filesystem::path> folders;
  for (const std::string& d : o.sheetsDirs) folders.push_back(PathFromUtf8(d));
  return folders;
}
}  // namespace

namespace {

Error SheetGiven(const Options& o, SheetTemplate* sheet) {
  if (!o.sheet) {
    if (!o.label) return Error("manca --sheet o --label");
    *sheet = RollTemplate(o.label->first, o.label->second);
    return CheckSheet(*sheet);
  }
  if (AsciiLower(*o.sheet) != "custom") {
    if (const SheetTemplate* found = FindSheet(*o.sheet)) {
      *sheet = *found;
      return CheckSheet(*sheet);
    }
    // A maker's sheet: "BRAND PART" or a part number one brand only has.
    const SheetLibrary library = LoadSheetLibrary(MakerFolders(o));
    const MakerSheet* found = nullptr;
    if (Error e = FindMakerSheet(library, *o.sheet, &found))
      return Error("--sheet: " + e.message());
    if (Error e = TooSmallForEverySymbol(found->Sheet))
      return Error("--sheet: " + found->Sheet.Name + ": " + e.message());
    *sheet = found->Sheet;
    return CheckSheet(*sheet);
  }
  if (!o.grid || !o.label)
    return Error("--sheet custom vuole almeno --grid COLONNExRIGHE e --label LARGHEZZAxALTEZZA");
  SheetTemplate t;
  const std::pair<double, double> page = o.page.value_or(std::pair{210.0, 297.0});
  t.PageWidthMm = page.first;
  t.PageHeightMm = page.second;
  t.Columns = o.grid->first;
  t.Rows = o.grid->second;
  t.LabelWidthMm = o.label->first;
  t.LabelHeightMm = o.label->second;
  const std::pair<double, double> margins = o.margins.value_or(std::pair{0.0, 0.0});
  const std::pair<double, double> gap = o.gap.value_or(std::pair{0.0, 0.0});
  t.LeftMm = margins.first;
  t.TopMm = margins.second;
  t.PitchXMm = t.LabelWidthMm + gap.first;
  t.PitchYMm = t.LabelHeightMm + gap.second;
  *sheet = t;
  return CheckSheet(*sheet);
}

}  // namespace

Error SheetFromOptions(const Options& o, SheetTemplate* sheet) {
  // A sheet the options name or describe that cannot be used: a usage error.
  const Error why = SheetGiven(o, sheet);
  return why ? why.As(ErrorKind::Usage) : why;
}

std::string SheetList(const Options& o) {
  std::string filter;
  for (const std::string& word : o.codes) filter += (filter.empty() ? "" : " ") + word;
  std::string out =
      "Fogli A4 (--sheet NOME; misure in mm: etichetta, margine sinistro e superiore fino alla "
      "prima etichetta, passo orizzontale e verticale)\n";
  for (const SheetTemplate& t : SheetTemplates()) {
    if (!filter.empty()) {
      MakerSheet named;
      named.Brand = t.Name;
      named.Paper = "A4";
      named.Sheet = t;
      named.LabelWidthMm = t.LabelWidthMm;
      named.LabelHeightMm = t.LabelHeightMm;
      if (!MatchesFilter(named, filter)) continue;
    }
    std::string name = t.Name;
    name.resize(std::max<std::size_t>(name.size(), 16), ' ');
    out += "  " + name + SheetTitle(t) + ", margini " + Mm(t.LeftMm) + " e " + Mm(t.TopMm) +
           ", passo " + Mm(t.PitchXMm) + " × " + Mm(t.PitchYMm) + "\n";
  }
  out +=
      "  custom          --page A4|A5|Letter|LxA --grid CxR --label LxA --margins SX,SU "
      "--gap O,V\n"
      "Rotolo: --label LxA senza --sheet, un'etichetta per pagina della sua misura.";
  const SheetLibrary library = LoadSheetLibrary(MakerFolders(o));
  out +=
      "\nFogli per marca e codice (--sheet \"MARCA CODICE\", o il solo codice se una sola marca "
      "lo ha):\n";
  std::map<std::pair<double, double>, std::string> tooSmall;  // by label size
  int shown = 0;
  for (const MakerSheet& m : library.Sheets) {
    if (!MatchesFilter(m, filter)) continue;
    const std::pair size{m.Sheet.LabelWidthMm, m.Sheet.LabelHeightMm};
    auto it = tooSmall.find(size);
    if (it == tooSmall.end())
      it = tooSmall.emplace(size, TooSmallForEverySymbol(m.Sheet).message()).first;
    out += "  " + MakerSheetLine(m);
    if (!it->second.empty()) out += " \xE2\x80\x94 non adatto: " + it->second;
    out += "\n";
    ++shown;
  }
  if (shown == 0)
    out += "  nessun foglio" + (filter.empty() ? "" : " con \"" + filter + "\"") + "\n";
  for (const std::string& p : library.Problems) out += "  file non letto: " + p + "\n";
  out.pop_back();
  return out;
}

int RunLabels(const Options& o, ReadinessReport* report, const platform::ReadFiles& kept,
              bool* stdoutSaid) {
  SheetTemplate sheet;
  if (Error e = SheetFromOptions(o, &sheet)) return Fail(e, e.message() + ": nessun file scritto");
  if (o.start > sheet.LabelsPerPage())
    return Refuse("--start " + std::to_string(o.start) + ": il foglio ha " +
                  std::to_string(sheet.LabelsPerPage()) + " etichette");
  // The format: PDF unless asked otherwise or named by the output file.
  PagesFormat format;
  if (o.zpl) {
    LabelJobSettings job;
    job.Language = o.labelLanguage;
    job.Compression = o.zplCompress;
    job.Darkness = o.darkness;
    job.Speed = o.speed;
    job.Media = o.media.value_or(MediaTracking::Gap);
    job.Copies = o.copies;
    format.LabelJob = job;
  } else if (const std::optional<FileKind> f =
                 o.format
                     ? o.format
                     : (o.output && !o.ToStdout() ? KindFromFileName(*o.output) : std::nullopt)) {
    if (*f != FileKind::Pdf && *f != FileKind::Png && *f != FileKind::Bmp)
      return Refuse("le etichette si scrivono in pdf, png, bmp o zpl, non in " +
                    std::string(Extension(*f).substr(1)));
    format.Kind = *f;
  }
  const bool labelJob = format.LabelJob.has_value();
  const std::string language(LabelLanguageName(o.labelLanguage));
  if (labelJob) {
    if (o.sheet)
      return Refuse("-f " + language +
                    " scrive un'etichetta per codice su rotolo: --label LxA senza --sheet");
    if (!o.dpi || !(*o.dpi >= kZplLeastDpi && *o.dpi <= kZplMostDpi))
      return Refuse("-f " + language +
                    " vuole la risoluzione della stampante: --dpi 203, 300 o 600 (8, 12 o 24 "
                    "punti per mm), o un valore da " +
                    Mm(kZplLeastDpi) + " a " + Mm(kZplMostDpi) +
                    (o.dpi ? ", non " + Mm(*o.dpi) : std::string()));
    format.LabelJob->DotsPerMm = ZplDotsPerMm(*o.dpi);
  }
  const bool raster = IsRasterPages(format);
  if (raster && o.ToStdout())
    return Refuse("le pagine " + std::string(Extension(format.Kind).substr(1)) +
                  " vanno in file (una per pagina), non sullo standard output: usare pdf o zpl");

  LabelSettings settings;
  if (o.xMm) settings.ModuleMm = *o.xMm;
  if (o.magnification) settings.ModuleMm = kNominalModuleMm * *o.magnification / 100;
  // A label printer's head has whole dots per millimetre: 300 dpi is 12 of them, 304,8 dpi.
  if (o.dpi) settings.Dpi = labelJob ? ZplDeviceDpi(*o.dpi) : *o.dpi;
  // Raster pages without --dpi: a common printer's resolution.
  if (raster && !o.dpi) settings.Dpi = kDefaultPrinterDpi;
  settings.ReductionMm = o.reductionMm.value_or(0);
  settings.TextLines = static_cast<int>(std::min<std::size_t>(o.list.text.size(), 2));
  settings.DigitalLinkQr = o.withQr;
  if (o.resolver) settings.Resolver = *o.resolver;
  format.Depth = o.depth ? o.depth : 1;
  format.Dpi = settings.Dpi.value_or(0);
  // The GS1 symbols' own choices, as a single code takes them.
  if (o.resolver) settings.Gs1.Resolver = *o.resolver;
  if (o.content) settings.Gs1.Content = *o.content;
  if (o.bearer) settings.Gs1.Bearer = *o.bearer;
  if (o.wideRatio) settings.Gs1.WideRatio = *o.wideRatio;

  // The label's design: a built-in one by name or a file; the built-in layouts of the symbol and
  // its lines are today's, drawn as always; a design with fields takes the list's columns it
  // names as the rows' text columns.
  Options run = o;
  std::optional<FieldsRun> fields;
  if (o.design) {
    design::LabelDesign d;
    if (Error e = LoadDesign(*o.design, sheet, &d)) return Refuse(e.message());
    if (d.Automatic) {
      settings.TextLines = std::min(settings.TextLines, d.AutomaticLines);
      if (d.AutomaticQr) settings.DigitalLinkQr = true;
    } else {
      if (std::fabs(d.WidthMm - sheet.LabelWidthMm) > kSheetToleranceMm ||
          std::fabs(d.HeightMm - sheet.LabelHeightMm) > kSheetToleranceMm)
        return Refuse("--design: il modello è per etichette di " + Mm(d.WidthMm) + " × " +
                      Mm(d.HeightMm) + " mm, queste sono di " + Mm(sheet.LabelWidthMm) + " × " +
                      Mm(sheet.LabelHeightMm) + " mm");
      if (!o.quiet)
        for (const design::Problem& w : design::Warnings(d))
          Say("attenzione: --design: " + design::Describe(w, d));
      if (o.Grading())
        return Refuse("--grade e --grade-min non valgono ancora con un modello a campi (--design)");
      bool counter = false, perCopy = false;
      for (const design::Field& f : d.Fields)
        if (f.Kind == design::FieldKind::Counter) {
          counter = true;
          perCopy |= f.PerCopy;
        }
      if (o.counter && !counter) return Refuse("--counter: il modello non ha un contatore");
      if (perCopy && labelJob && o.copies > 1)
        return Refuse("--copies con un contatore per copia e -f " + language +
                      ": la stampante ripeterebbe lo stesso numero; una riga per copia o un "
                      "contatore per etichetta");
      // The columns the fields name, once each, become the rows' text columns.
      run.list.text.clear();
      for (design::Field& f : d.Fields) {
        if (f.Column.empty()) continue;
        ListColumn c;
        if (std::all_of(f.Column.begin(), f.Column.end(),
                        [](char ch) { return ch >= '0' && ch <= '9'; }))
          c.number = static_cast<std::size_t>(std::stoul(f.Column.substr(0, 6)));
        else
          c.title = f.Column;
        std::size_t at = 0;
        while (at < run.list.text.size() &&
               !(run.list.text[at].number == c.number && run.list.text[at].title == c.title))
          ++at;
        if (at == run.list.text.size()) run.list.text.push_back(c);
        f.Column = std::to_string(at + 1);
      }
      FieldsRun fr;
      fr.design = std::move(d);
      const platform::LocalDate today = platform::Today();
      fr.year = today.Year;
      fr.month = today.Month;
      fr.day = today.Day;
      fields = std::move(fr);
    }
  }

  const std::string extension = PagesExtension(format);
  // -o FILE, or "etichette" in --out-dir (the current folder).
  const std::filesystem::path target =
      o.output ? PathFromUtf8(*o.output)
               : PathFromUtf8(o.outDir.value_or(".")) / (std::string("etichette") + extension);

  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::filesystem::path stem = target.filename();
  stem.replace_extension();
  // No page may take the place of the list or of the report: refused before anything is drawn.
  if (!o.dryRun && !o.ToStdout() && !o.printer) {
    const std::string shown = o.output ? *o.output : PathToUtf8(target);
    const Error why = raster ? CheckPageNames(shown, dir, PathToUtf8(stem), extension, kept)
                             : CheckWrittenName(o.output ? "--output" : "il file delle etichette",
                                                shown, target, kept);
    if (why) return Fail(why, why.message());
  }

  // A page its file cannot hold is refused before anything is drawn: its size is the options',
  // so a usage error.
  if (const Error e = PagesSizeRefusal(format, sheet.PageWidthMm, sheet.PageHeightMm))
    return Refuse(e.message() + ": nessun file scritto");

  // What each kind of symbol gets on these labels, as the single-code runs report X: said at
  // the first label of each kind drawn, so only of the kinds the run has.
  std::function<void(Symbology, const LabelPlan&)> tell;
  if (!o.quiet)
    tell = [&](Symbology symbol, const LabelPlan& plan) {
      std::string line = std::string(SymbologyName(symbol)) + " su etichette di " +
                         Mm(sheet.LabelWidthMm) + " × " + Mm(sheet.LabelHeightMm) +
                         " mm: X = " + Decimal3(plan.ModuleMm) + " mm (" +
                         std::to_string(static_cast<int>(
                             std::lround(plan.ModuleMm / ModuleRangeOf(symbol).NominalMm * 100))) +
                         " %)";
      if (plan.Dpi)
        line += (labelJob ? " a " + Mm(*plan.Dpi / 25.4) + " punti/mm (" + Mm(*o.dpi) + " dpi), "
                          : " a " + Mm(*plan.Dpi) + " dpi, ") +
                std::to_string(plan.ModuleDots) + (plan.ModuleDots == 1 ? " punto" : " punti");
      if (plan.BarHeightMm) line += ", barre accorciate a " + Mm(*plan.BarHeightMm) + " mm";
      Say(line);
    };

  LabelReadBack readBack;
  readBack.on = o.scan != ScanMode::Off || o.report;
  readBack.dpi = settings.Dpi.value_or(readback::kDefaultPrinterDpi);
  // Raster pages and label printers have black and white dots; a PDF is read as a vector file.
  readBack.depth = raster ? format.Depth : labelJob ? 1 : 0;
  readBack.report = report;
  if (o.Grading()) readBack.grade = PrinterFor(o);
  readBack.file = [&](int page) {
    if (o.ToStdout()) return std::string("-");
    if (!raster) return PathToUtf8(target);
    return PathToUtf8(dir / PathFromUtf8(PageFileName(PathToUtf8(stem), page, extension)));
  };

  int refused = 0, labels = 0, pages = 0;
  bool columnsRefused = false;
  std::vector<std::string> written;
  const auto compose = [&](PageSink& sink) {
    return Compose(run, sheet, settings, readBack, sink, &refused, &labels, &pages, &columnsRefused,
                   tell, fields ? &*fields : nullptr);
  };
  PagesTarget to;
  to.Shown = o.ToStdout() ? std::string("sullo standard output")
                          : Escaped(o.output ? *o.output : PathToUtf8(target));
  Error error;
  if (raster) {
    std::unique_ptr<platform::OutputFolder> folder;
    if (!o.dryRun)
      if (Error e = platform::OutputFolder::Open(dir, &folder))
        return Fail(e, "cartella di uscita " + Escaped(PathToUtf8(dir)) + ": " + e.message() +
                           ": nessun file scritto");
    if (folder) folder->NeverWrite(kept);
    to.Folder = folder.get();
    to.Stem = PathToUtf8(stem);
    to.Replace = o.output.has_value() || o.overwrite;
    std::vector<std::string> names;
    error = WritePages(format, to, compose, &names);
    for (const std::string& n : names) written.push_back(PathToUtf8(dir / PathFromUtf8(n)));
  } else if (o.printer) {
    // Raw to the queue, with the label's size as its media.
    to.Shown = "alla coda di stampa \"" + *o.printer + "\"";
    std::unique_ptr<platform::RawPrintJob> job;
    if (Error e = platform::RawPrintJob::Open(
            *o.printer, "codicebarre " + PathToUtf8(stem),
            platform::CupsMediaName(sheet.LabelWidthMm, sheet.LabelHeightMm), &job))
      return Fail(e, "--printer " + *o.printer + ": " + e.message() + ": niente stampato");
    to.Stream = [&job](std::string_view bytes) { return job->Write(bytes); };
    error = WritePages(format, to, compose);
    // A job cut short is still ended: the queue prints nothing of it only if lp refuses it.
    const Error closed = job->Close();
    if (!error && closed) error = Error("--printer " + *o.printer + ": " + closed.message());
    if (!error) written.push_back("alla coda " + *o.printer);
  } else if (o.ToStdout() || o.dryRun) {
    if (!o.dryRun) platform::SetBinaryMode(stdout);
    bool failed = false;
    to.Stream = [&](std::string_view bytes) {
      if (o.dryRun) return true;
      if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size()) return true;
      failed = true;
      return false;
    };
    error = WritePages(format, to, compose);
    errno = 0;
    if (!o.dryRun && std::fflush(stdout) != 0 && !error) {
      const int code = errno ? errno : EIO;
      failed = true;
      error = Error("impossibile scrivere " + to.Shown + ": " + SystemReasonFromErrno(code),
                    std::error_code(code, std::generic_category()));
    }
    if (failed && stdoutSaid) *stdoutSaid = true;
  } else {
    to.File = target;
    error = WritePages(format, to, compose);
    if (!error) written.push_back(PathToUtf8(target));
  }
  if (error) {
    // Found at the list's first row, before anything was drawn: a usage error.
    if (columnsRefused)
      return Fail(error, error.message() + ": nessun file scritto (--help per l'aiuto)");
    return Fail(error, error.message() + (o.ToStdout() ? ""
                                          : o.printer  ? ": niente stampato"
                                                       : ": nessun file scritto"));
  }
  if (!o.quiet) {
    std::string summary = std::to_string(labels) + (labels == 1 ? " etichetta" : " etichette") +
                          " su " + std::to_string(pages) + (pages == 1 ? " pagina" : " pagine");
    if (refused) summary += ", " + NotPrinted(refused);
    Say(summary);
    for (const std::string& w : written) Say(o.printer ? "mandato " + w : "scritto " + Escaped(w));
    if (o.dryRun) Say("prova: niente scritto");
  } else if (refused) {
    Say(NotPrinted(refused));
  }
  return refused ? 1 : 0;
}

}  // namespace codicebarre::cli
