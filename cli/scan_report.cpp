#include "cli/scan_report.h"

#include "engine/gs1_symbols.h"
#include "platform/atomic_file.h"

namespace codicebarre::cli {
namespace {

constexpr const char* kHeader =
    "codice;file;simbologia;X mm;X %;punti per modulo;margine sinistro X;margine destro X;"
    "margini GS1;altezza barre mm;altezza nominale mm;taglio %;riduzione mm;lettura;"
    "prove di robustezza;esito;grado previsto;grado;limitato da";

std::string PlainNumber(double value, int decimals) {
  return readback::Decimal(value, decimals);
}

}  // namespace

std::string CsvField(const std::string& value) {
  if (value.find_first_of(";\"\r\n\t,") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

ReadinessReport::ReadinessReport() : text_(std::string(kHeader) + "\r\n") {}

void ReadinessReport::Add(const std::string& code, const std::string& file,
                          const std::optional<readback::Readiness>& readiness,
                          const std::string& error,
                          const std::optional<readback::SymbolGrade>& grade) {
  std::string row = CsvField(code) + ";" + CsvField(file) + ";";
  if (readiness && IsGs1(readiness->Kind)) {
    // A GS1 carton or 2D symbol: no light margins or bar heights of EAN/UPC to measure; the
    // content read with its FNC1 separators written out.
    const readback::Readiness& r = *readiness;
    const readback::Measures& m = r.Geometry;
    std::string read = r.Read ? std::string() : std::string("nessuna");
    if (r.Read)
      for (char c : r.Read->Number)
        read += c == gs1::kGroupSeparator ? std::string("<GS>") : std::string(1, c);
    row += std::string(SymbologyName(r.Kind)) + ";" + PlainNumber(m.XMm, 3) + ";" +
           PlainNumber(m.XPercent, 0) + ";" + PlainNumber(m.DotsPerModule, 0) + ";;;;;;;;" +
           CsvField(read) + ";" + CsvField(readback::StressSummary(r.Stress)) + ";" +
           CsvField(error.empty()
                        ? (r.Readable ? std::string("leggibile") : "non leggibile: " + r.Reason)
                        : error);
  } else if (readiness) {
    const readback::Readiness& r = *readiness;
    const readback::Measures& m = r.Geometry;
    row +=
        std::string(SymbologyName(r.Kind)) + ";" + PlainNumber(m.XMm, 3) + ";" +
        PlainNumber(m.XPercent, 0) + ";" +
        PlainNumber(m.DotsPerModule, m.DotsPerModule == static_cast<int>(m.DotsPerModule) ? 0 : 2) +
        ";" + PlainNumber(m.LeftMarginX, 1) + ";" + PlainNumber(m.RightMarginX, 1) + ";" +
        (m.MarginsOk ? "sì" : "no") + ";" + PlainNumber(m.BarHeightMm, 2) + ";" +
        PlainNumber(m.NominalHeightMm, 2) + ";" + PlainNumber(m.CutPercent, 0) + ";" +
        PlainNumber(m.ReductionMm, 3) + ";" +
        CsvField(r.Read ? r.Read->Number + (r.Read->AddOn.empty() ? "" : " " + r.Read->AddOn) +
                              (readback::ReadDescription(r).empty()
                                   ? std::string()
                                   : " (" + readback::ReadDescription(r) + ")")
                        : std::string("nessuna")) +
        ";" + CsvField(readback::StressSummary(r.Stress)) + ";" +
        CsvField(error.empty()
                     ? (r.Readable ? std::string("leggibile") : "non leggibile: " + r.Reason)
                     : error);
  } else {
    row += ";;;;;;;;;;;;;" + CsvField(error.empty() ? std::string("non disegnato") : error);
  }
  // The predicted grade, with --grade: "3,5/06/670", the letter, what limits it.
  if (grade && grade->Graded)
    row += ";" + CsvField(readback::GradeText(*grade)) + ";" + std::string(1, grade->Letter) + ";" +
           CsvField(readback::ParameterName(grade->Limit));
  else if (grade)
    row += ";;;" + CsvField("non disponibile: " + grade->WhyNot);
  else
    row += ";;;";
  text_ += row + "\r\n";
}

Error ReadinessReport::Save(const std::filesystem::path& path) const {
  return platform::WriteFileAtomically(path, text_.data(), text_.size());
}

}  // namespace codicebarre::cli
