#pragma once
// The PDF writer of every PDF file: documents of one page or many, written page by page as they
// come, so a sheet of labels of any length takes the memory of one page. A page is a drawing (bars
// as exact rectangles, a symbol's digits filled outlines of the built-in face, each defined once
// per document, and runs marked AsText real text in the built-in sans face, embedded with the
// glyphs used only, searchable and selectable) or a content stream the caller wrote. Black is
// DeviceGray ("0 g") in every stream we write: prepress would turn RGB black into four-colour
// black, which misregisters on thin bars. No date, so the same pages always give the same bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/drawing.h"
#include "util/error.h"

namespace codicebarre {

class PdfDocument {
 public:
  // write appends the next bytes of the file; false when that failed, and the document stops.
  using Write = std::function<bool(std::string_view bytes)>;
  explicit PdfDocument(Write write);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // The page, its size the drawing's; written before this returns.
  Error AddPage(const Drawing& page);
  // A page of widthPt x heightPt points whose content draws in points from the bottom left, left
  // uncompressed; resources is the body of its /Resources dictionary (empty: the document's).
  Error AddPage(double widthPt, double heightPt, std::string_view content,
                std::string_view resources = {});
  // The shared parts (glyphs, font, page tree) and the cross-reference table. A document of no
  // page is refused.
  Error Finish();

  std::uint64_t Size() const { return offset_; }
  int Pages() const { return static_cast<int>(pageObjects_.size()); }

 private:
  int NewObject();
  bool Emit(std::string_view bytes);
  bool BeginObject(int number);
  bool WriteStream(int number, const std::string& dictionary, const std::string& data,
                   bool compress);
  // A glyph of a face: the form that draws its outline (name -1: none, a blank) and its advance.
  struct Glyph {
    int name = -1;  // "/G<name>"
    int object = 0;
    double advance = 0;  // ems
    double unitsPerEm = 1000;
  };
  const Glyph& GlyphForm(int face, char32_t c);
  std::string TextRun(const GlyphRun& run);

  Write write_;
  std::uint64_t offset_ = 0;
  bool failed_ = false;
  std::vector<std::uint64_t> offsets_;  // by object number - 1; 0 while not written
  std::vector<int> pageObjects_;
  int pagesObject_ = 0;
  int resourcesObject_ = 0;
  int infoObject_ = 0;
  int fontObject_ = 0;  // the text font, allocated at its first use
  std::map<std::pair<int, char32_t>, Glyph> forms_;
  int formCount_ = 0;
  std::map<unsigned, char32_t> textGlyphs_;  // glyph id -> character
  std::string content_;                      // the page being written, kept for its capacity
};

}  // namespace codicebarre
