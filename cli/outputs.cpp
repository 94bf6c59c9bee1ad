#include "cli/outputs.h"

#include "cli/text.h"

namespace codicebarre::cli {
namespace {

std::string Quoted(const std::string& s) {
  return "\"" + Escaped(s) + "\"";
}

// A name the run would write that is one it reads: the options cannot work together.
Error Refusal(const std::string& written, const platform::ReadFile& read) {
  return Error(ErrorKind::Usage,
               written + " è " + read.shown + ": non viene sostituito; nessun file scritto");
}

}  // namespace

platform::ReadFiles FilesRead(const Options& o) {
  platform::ReadFiles files;
  if (o.batch) {
    const std::string shown =
        *o.batch == "-" ? std::string("l'elenco che si sta leggendo (lo standard input)")
                        : "l'elenco che si sta leggendo (--batch " + Quoted(*o.batch) + ")";
    const std::string why = "è " + shown + ": non viene sostituito, nemmeno con --overwrite";
    if (*o.batch == "-")
      files.AddStandardInput(shown, why);
    else
      files.Add(PathFromUtf8(*o.batch), shown, why);
  }
  return files;
}

platform::ReadFiles NamesKept(const Options& o, platform::ReadFiles files) {
  if (o.report)
    files.AddWritten(
        platform::IdentifyWrittenName(PathFromUtf8(*o.report)),
        "il file del resoconto (--report " + Quoted(*o.report) + ")",
        "è il file del resoconto (--report " + Quoted(*o.report) + "): non viene sostituito");
  return files;
}

Error CheckWrittenName(const std::string& option, const std::string& shown,
                       const std::filesystem::path& path, const platform::ReadFiles& files) {
  if (files.empty()) return {};
  const platform::WrittenName written = platform::IdentifyWrittenName(path);
  const platform::ReadFile* read = files.Match(written.folder, written.name);
  if (!read) read = files.MatchFile(written.file);
  if (!read) return {};
  return Refusal(option + " " + Quoted(shown), *read);
}

Error CheckPageNames(const std::string& shown, const std::filesystem::path& folder,
                     const std::string& stem, const std::string& extension,
                     const platform::ReadFiles& files) {
  if (files.empty()) return {};
  const platform::WrittenName where = platform::IdentifyWrittenName(folder / "x");
  for (const platform::ReadFile& read : files.files()) {
    if (!read.folder.known || !(read.folder == where.folder)) continue;
    // "stem-N.ext", compared as the folder compares names.
    const std::string name = read.foldsCase ? platform::FoldedName(read.name) : read.name;
    const std::string s = read.foldsCase ? platform::FoldedName(stem + "-") : stem + "-";
    const std::string e = read.foldsCase ? platform::FoldedName(extension) : extension;
    if (name.size() <= s.size() + e.size() || !name.starts_with(s) || !name.ends_with(e)) continue;
    const std::string digits = name.substr(s.size(), name.size() - s.size() - e.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') continue;
    return Refusal("la pagina " + Quoted(read.name) + " di --output " + Quoted(shown), read);
  }
  return {};
}

Error CheckReportAndOutput(const Options& o) {
  if (!o.report || !o.output || o.ToStdout() || *o.report == "-") return {};
  const platform::WrittenName report = platform::IdentifyWrittenName(PathFromUtf8(*o.report));
  const platform::WrittenName output = platform::IdentifyWrittenName(PathFromUtf8(*o.output));
  if (!platform::SameFile(report, output)) return {};
  return Error(
      ErrorKind::Usage,
      "--report " + Quoted(*o.report) + " e --output " + Quoted(*o.output) +
          " sono lo stesso file: il resoconto prenderebbe il posto del disegno; nessun file "
          "scritto");
}

}  // namespace codicebarre::cli
