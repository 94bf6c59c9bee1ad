#pragma once
// A PDF file assembled from pages whose content streams are written by the caller: the
// document's objects, its cross-reference table and trailer. Black is DeviceGray in every stream
// we write (prepress would turn RGB black into four-colour black, which misregisters on thin
// bars). Pages are independent, so a sheet of labels adds one page after another; a page's
// resources dictionary is where a font for real text would be named.
#include <string>
#include <string_view>
#include <vector>

namespace codicebarre {

class PdfDocument {
 public:
  // A page of widthPt x heightPt points; content draws in points from the bottom left. resources
  // is the body of the page's /Resources dictionary (empty: none needed for paths).
  void AddPage(double widthPt, double heightPt, std::string content, std::string resources = {});

  // The whole file. creator goes into the document information; no date, so the same pages
  // always give the same bytes.
  std::string Finish(std::string_view creator) const;

 private:
  struct Page {
    double widthPt, heightPt;
    std::string content, resources;
  };
  std::vector<Page> pages_;
};

}  // namespace codicebarre
