#include "output/pdf.h"

#include "output/numbers.h"

namespace codicebarre {

void PdfDocument::AddPage(double widthPt, double heightPt, std::string content,
                          std::string resources) {
  pages_.push_back({widthPt, heightPt, std::move(content), std::move(resources)});
}

std::string PdfDocument::Finish(std::string_view creator) const {
  // Objects: 1 the catalog, 2 the page tree, 3 the document information, then a page and its
  // content stream for each page.
  const std::size_t objects = 3 + 2 * pages_.size();
  std::vector<std::size_t> offsets(objects + 1, 0);
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";  // binary marker for transfer programs
  auto begin = [&](std::size_t number) {
    offsets[number] = out.size();
    out += std::to_string(number) + " 0 obj\n";
  };
  begin(1);
  out += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  begin(2);
  out += "<< /Type /Pages /Kids [";
  for (std::size_t i = 0; i < pages_.size(); ++i)
    out += (i ? " " : "") + std::to_string(4 + 2 * i) + " 0 R";
  out += "] /Count " + std::to_string(pages_.size()) + " >>\nendobj\n";
  begin(3);
  std::string name;
  for (const char c : creator) {
    if (c == '(' || c == ')' || c == '\\') name += '\\';
    name += c;
  }
  out += "<< /Creator (" + name + ") /Producer (" + name + ") >>\nendobj\n";
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    const Page& p = pages_[i];
    const std::size_t page = 4 + 2 * i;
    begin(page);
    out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    AppendNumber(out, p.widthPt);
    out += ' ';
    AppendNumber(out, p.heightPt);
    out += "] /Resources << " + p.resources + (p.resources.empty() ? "" : " ") + ">> /Contents " +
           std::to_string(page + 1) + " 0 R >>\nendobj\n";
    begin(page + 1);
    out += "<< /Length " + std::to_string(p.content.size()) + " >>\nstream\n";
    out += p.content;
    out += "\nendstream\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects + 1) + "\n0000000000 65535 f \n";
  for (std::size_t n = 1; n <= objects; ++n) {
    const std::string offset = std::to_string(offsets[n]);
    out += std::string(offset.size() < 10 ? 10 - offset.size() : 0, '0') + offset + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(objects + 1) +
         " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace codicebarre
