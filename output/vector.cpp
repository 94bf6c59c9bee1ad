#include "output/vector.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "output/numbers.h"
#include "output/pdf.h"
#include "output/svg_glyphs.h"
#include "util/decimal.h"
#include "util/unicode.h"

namespace codicebarre {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// The largest page side PDF readers accept: 14400 points (200 inches, 5080 mm).
constexpr double kMaxPagePt = 14400;
// Families for --text-as-text: the built-in face first, then the faces with its metrics.
constexpr const char* kFontFamilies = "'Liberation Sans', Arial, Helvetica, sans-serif";

// Bars in drawing order, adjacent ones of equal height joined: one rectangle per run of dark
// modules, so a renderer's anti-aliasing leaves no seam between them.
std::vector<FilledRect> JoinedRects(const std::vector<FilledRect>& rects) {
  std::vector<FilledRect> out;
  out.reserve(rects.size());
  for (const FilledRect& r : rects) {
    if (!out.empty()) {
      FilledRect& last = out.back();
      if (last.Bar == r.Bar && last.Area.Right == r.Area.Left && last.Area.Top == r.Area.Top &&
          last.Area.Bottom == r.Area.Bottom) {
        last.Area.Right = r.Area.Right;
        continue;
      }
    }
    out.push_back(r);
  }
  return out;
}

// The filled rectangles as they go on the page: joined, bars narrowed by the reduction, the empty
// ones left out. fn(left, top, right, bottom) in drawing units.
template <typename Fn>
void ForEachInkRect(const Drawing& d, Fn&& fn) {
  for (const FilledRect& r : JoinedRects(d.Rects)) {
    double left = r.Area.Left, right = r.Area.Right;
    if (r.Bar && d.BarReduction > 0) {
      // Both edges move in by half, so the bar keeps its centre.
      left += d.BarReduction / 2;
      right -= d.BarReduction / 2;
    }
    if (right <= left || r.Area.Bottom <= r.Area.Top) continue;
    fn(left, r.Area.Top, right, r.Area.Bottom);
  }
}

// Text for an XML attribute or element; characters XML 1.0 cannot hold become U+FFFD.
std::string XmlText(std::u16string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = NextCodePoint(text, i);
    switch (c) {
      case '&':
        out += u"&amp;";
        break;
      case '<':
        out += u"&lt;";
        break;
      case '>':
        out += u"&gt;";
        break;
      case '"':
        out += u"&quot;";
        break;
      default: {
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) ||
                             (c >= 0xE000 && c < 0xFFFE) || (c >= 0x10000 && c < 0x110000);
        if (allowed)
          out.append(text.substr(start, i - start));
        else
          out.push_back(static_cast<char16_t>(kReplacementCharacter));
      }
    }
  }
  return ToUtf8(out);
}

std::u32string CodePoints(std::u16string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) out.push_back(NextCodePoint(text, i));
  return out;
}

// The font's own memo keeps each outline once per thread.
class OutlineCache {
 public:
  const gfx::GlyphOutline& Get(gfx::Typeface face, char32_t c) { return gfx::OutlineOf(face, c); }
};

// The page's ink as operators of PDF content streams or of PostScript, which paint in points
// from the bottom left. Black is grey level 0 ("0 g", "0 setgray"): a device-independent black
// that prepress prints with the black ink alone.
class PageContent {
 public:
  explicit PageContent(bool pdf) : pdf_(pdf) {}

  void Gray(double level) {
    AppendNumber(out_, level);
    out_ += pdf_ ? " g\n" : " setgray\n";
  }
  // Maps drawing units (y down) to points: x scaled, y scaled and flipped over the page's top.
  void DrawingToPage(double scale, double heightPt) {
    out_ += pdf_ ? "" : "[";
    AppendExactNumber(out_, scale);
    out_ += " 0 0 ";
    AppendExactNumber(out_, -scale);
    out_ += " 0 ";
    AppendExactNumber(out_, heightPt);
    out_ += pdf_ ? " cm\n" : "] concat\n";
  }
  void Save() { out_ += pdf_ ? "q\n" : "gsave\n"; }
  void Restore() { out_ += pdf_ ? "Q\n" : "grestore\n"; }
  // "re" is PDF's; the EPS prolog defines it for PostScript with the same operands.
  void Rect(double left, double top, double right, double bottom) {
    Point(left, top);
    out_ += ' ';
    Point(right - left, bottom - top);
    out_ += " re\n";
  }
  void MoveTo(double x, double y) { Path(x, y, pdf_ ? " m\n" : " moveto\n"); }
  void LineTo(double x, double y) { Path(x, y, pdf_ ? " l\n" : " lineto\n"); }
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    Point(x1, y1);
    out_ += ' ';
    Point(x2, y2);
    out_ += ' ';
    Path(x3, y3, pdf_ ? " c\n" : " curveto\n");
  }
  void Close() { out_ += pdf_ ? "h\n" : "closepath\n"; }
  // Non-zero winding, as the outlines are drawn.
  void Fill() { out_ += pdf_ ? "f\n" : "fill\n"; }
  // The current path becomes the clip; nothing is painted.
  void Clip() { out_ += pdf_ ? "W n\n" : "clip newpath\n"; }

  std::string Take() { return std::move(out_); }

 private:
  void Point(double x, double y) {
    AppendNumber(out_, x);
    out_ += ' ';
    AppendNumber(out_, y);
  }
  void Path(double x, double y, const char* op) {
    Point(x, y);
    out_ += op;
  }

  bool pdf_;
  std::string out_;
};

void AddRun(PageContent& page, const GlyphRun& run, OutlineCache& cache) {
  double pen = run.X;
  for (const char32_t c : CodePoints(run.Text)) {
    const gfx::GlyphOutline& glyph = cache.Get(run.Face, c);
    auto px = [&](double x) { return pen + x * run.Size; };
    auto py = [&](double y) { return run.Baseline + y * run.Size; };
    double curX = 0, curY = 0;
    bool open = false;
    for (const gfx::PathStep& step : glyph.Path) {
      switch (step.kind) {
        case gfx::PathStep::MoveTo:
          if (open) page.Close();
          page.MoveTo(px(step.x[0]), py(step.y[0]));
          open = true;
          curX = step.x[0], curY = step.y[0];
          break;
        case gfx::PathStep::LineTo:
          page.LineTo(px(step.x[0]), py(step.y[0]));
          curX = step.x[0], curY = step.y[0];
          break;
        case gfx::PathStep::QuadTo: {
          // The same curve as a cubic: control points two thirds of the way to the quadratic's.
          const double c1x = curX + 2.0 / 3.0 * (step.x[0] - curX);
          const double c1y = curY + 2.0 / 3.0 * (step.y[0] - curY);
          const double c2x = step.x[1] + 2.0 / 3.0 * (step.x[0] - step.x[1]);
          const double c2y = step.y[1] + 2.0 / 3.0 * (step.y[0] - step.y[1]);
          page.CurveTo(px(c1x), py(c1y), px(c2x), py(c2y), px(step.x[1]), py(step.y[1]));
          curX = step.x[1], curY = step.y[1];
          break;
        }
        case gfx::PathStep::CubicTo:
          page.CurveTo(px(step.x[0]), py(step.y[0]), px(step.x[1]), py(step.y[1]), px(step.x[2]),
                       py(step.y[2]));
          curX = step.x[2], curY = step.y[2];
          break;
      }
    }
    if (open) page.Close();
    pen += glyph.Advance * run.Size;
  }
}

// The page of the drawing: white, the bars in one filled path, each run of digits filled within
// its clip. scale: points per drawing unit.
std::string PageOf(const Drawing& d, bool pdf, double scale, double widthPt, double heightPt) {
  PageContent page(pdf);
  // The white page is painted, not assumed: a viewer's background may be anything.
  page.Gray(1);
  page.Rect(0, 0, widthPt, heightPt);
  page.Fill();
  page.DrawingToPage(scale, heightPt);
  page.Gray(0);
  bool any = false;
  ForEachInkRect(d, [&](double left, double top, double right, double bottom) {
    page.Rect(left, top, right, bottom);
    any = true;
  });
  if (any) page.Fill();
  OutlineCache cache;
  for (const GlyphRun& run : d.Glyphs) {
    if (run.Clip) {
      page.Save();
      page.Rect(run.Clip->Left, run.Clip->Top, run.Clip->Right, run.Clip->Bottom);
      page.Clip();
    }
    AddRun(page, run, cache);
    page.Fill();
    if (run.Clip) page.Restore();
  }
  return page.Take();
}

// An encapsulated PostScript file of one page: the bounding box is the page, in whole points
// for readers that want them and exactly in the HiRes line.
std::string EpsDocument(const std::string& content, double widthPt, double heightPt) {
  auto whole = [](double v) { return std::to_string(static_cast<long long>(std::ceil(v - 1e-6))); };
  std::string out =
      "%!PS-Adobe-3.0 EPSF-3.0\n"
      "%%Creator: codicebarre\n"
      "%%LanguageLevel: 2\n"
      "%%BoundingBox: 0 0 " +
      whole(widthPt) + " " + whole(heightPt) + "\n%%HiResBoundingBox: 0 0 ";
  AppendNumber(out, widthPt);
  out += ' ';
  AppendNumber(out, heightPt);
  out +=
      "\n%%Pages: 1\n"
      "%%EndComments\n"
      "%%BeginProlog\n"
      "/re { 4 2 roll moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath } bind def\n"
      "%%EndProlog\n"
      "%%Page: 1 1\n"
      "save\n";
  out += content;
  out +=
      "restore\n"
      "showpage\n"
      "%%Trailer\n"
      "%%EOF\n";
  return out;
}

// The digits as <text> elements, for the end of an SVG document whose user unit is the drawing's.
std::string SvgTextRuns(const Drawing& d) {
  std::string defs, texts;
  int clipId = 0;
  for (const GlyphRun& run : d.Glyphs) {
    std::string clip;
    if (run.Clip) {
      const std::string id = "codicebarre-clip" + std::to_string(++clipId);
      defs += "<clipPath id=\"" + id + "\"><rect x=\"" + Number(run.Clip->Left) + "\" y=\"" +
              Number(run.Clip->Top) + "\" width=\"" + Number(run.Clip->Right - run.Clip->Left) +
              "\" height=\"" + Number(run.Clip->Bottom - run.Clip->Top) + "\"/></clipPath>\n";
      clip = " clip-path=\"url(#" + id + ")\"";
    }
    texts += "<text x=\"" + Number(run.X) + "\" y=\"" + Number(run.Baseline) + "\" font-size=\"" +
             Number(run.Size) + "\"" + clip + ">" + XmlText(run.Text) + "</text>\n";
  }
  std::string out;
  if (!defs.empty()) out += "<defs>\n" + defs + "</defs>\n";
  out += std::string("<g fill=\"#000000\" font-family=\"") + kFontFamilies +
         "\" font-weight=\"normal\" font-style=\"normal\" xml:space=\"preserve\">\n" + texts +
         "</g>\n";
  return out;
}

// One glyph's outline as SVG path data in the font's design units (whole numbers: exact, and
// half the text of the same points in ems), with its advance; kept per thread, as the faces are.
struct SvgGlyph {
  std::string path;    // empty for a glyph with no ink (a space)
  double advance = 0;  // design units
  double unitsPerEm = 1;
};

const SvgGlyph& SvgGlyphOf(gfx::Typeface face, char32_t c) {
  thread_local std::map<std::pair<gfx::Typeface, char32_t>, SvgGlyph> glyphs;
  auto [it, added] = glyphs.try_emplace({face, c});
  if (!added) return it->second;
  SvgGlyph& g = it->second;
  if (face == gfx::Typeface::OcrB)
    for (const KnownSvgGlyph& known : KnownOcrBSvgGlyphs())
      if (known.character == c) {
        // As below from the loaded outline, whose advance is in ems.
        g.unitsPerEm = known.unitsPerEm;
        g.advance = static_cast<double>(known.advance) / known.unitsPerEm * g.unitsPerEm;
        g.path = known.path;
        return g;
      }
  const gfx::GlyphOutline& outline = gfx::OutlineOf(face, c);
  if (outline.UnitsPerEm > 0) g.unitsPerEm = outline.UnitsPerEm;
  g.advance = outline.Advance * g.unitsPerEm;
  g.path = SvgPathOf(outline);
  return g;
}

// Working strings of SvgDocument, kept between documents for their capacity.
struct Scratch {
  std::string bars, defs, uses, glyphs;
  std::vector<std::pair<gfx::Typeface, char32_t>> ids;
  // Emptied, and shrunk after an unusually large document so no thread keeps that much.
  static std::string& Clear(std::string& s) {
    if (s.capacity() > (std::size_t{1} << 16)) std::string().swap(s);
    s.clear();
    return s;
  }
};

// Text gathered in a buffer on the stack and added to its string in one append, instead of an
// append (and its length and capacity checks) for every literal and number. Flush before the
// string is read or written otherwise.
class Pieces {
 public:
  explicit Pieces(std::string& to) : to_(to) {}
  Pieces(const Pieces&) = delete;
  Pieces& operator=(const Pieces&) = delete;

  template <std::size_t N>
  Pieces& operator<<(const char (&text)[N]) {
    return Add(text, N - 1);
  }
  Pieces& operator<<(const std::string& text) { return Add(text.data(), text.size()); }
  Pieces& operator<<(char c) {
    Room(1);
    buf_[used_++] = c;
    return *this;
  }
  Pieces& Number(double value) {
    Room(kNumberChars);
    used_ = static_cast<std::size_t>(FormatNumber(buf_ + used_, value) - buf_);
    return *this;
  }
  Pieces& Integer(int value) {
    Room(16);
    used_ =
        static_cast<std::size_t>(std::to_chars(buf_ + used_, buf_ + sizeof buf_, value).ptr - buf_);
    return *this;
  }
  void Flush() {
    to_.append(buf_, used_);
    used_ = 0;
  }

 private:
  Pieces& Add(const char* text, std::size_t size) {
    Room(size);
    if (size > sizeof buf_) {
      to_.append(text, size);
      return *this;
    }
    std::copy(text, text + size, buf_ + used_);
    used_ += size;
    return *this;
  }
  void Room(std::size_t size) {
    if (size > sizeof buf_ - used_) Flush();
  }

  std::string& to_;
  std::size_t used_ = 0;
  char buf_[2048];
};

// The SVG document, written directly: a white page, the bars as one path, and each digit's
// outline once in <defs>, placed with <use> (or the digits as <text>). The user unit is the
// drawing's unit; the page's size is in millimetres.
std::string SvgDocument(const Drawing& d, const FileFormat& options, double widthMm,
                        double heightMm) {
  std::string out;
  out.reserve(8192);
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"";
  AppendNumber(out, widthMm);
  out += "mm\" height=\"";
  AppendNumber(out, heightMm);
  out += "mm\" viewBox=\"0 0 ";
  AppendNumber(out, d.Width);
  out += ' ';
  AppendNumber(out, d.Height);
  out += "\">\n";
  // The white page is drawn, not assumed: a viewer's background may be anything.
  out += "<rect width=\"";
  AppendNumber(out, d.Width);
  out += "\" height=\"";
  AppendNumber(out, d.Height);
  out += "\" fill=\"#ffffff\"/>\n";

  // The pieces are built in strings kept per thread, so a batch allocates none per file.
  thread_local Scratch scratch;
  std::string& bars = scratch.Clear(scratch.bars);
  ForEachInkRect(d, [&bars](double left, double top, double right, double bottom) {
    // Each bar's text made in one buffer and added at once.
    char text[5 * kNumberChars + 8];
    char* p = text;
    *p++ = 'M';
    char* const leftAt = p;
    p = FormatNumber(p, left);
    const auto leftSize = p - leftAt;
    *p++ = ' ';
    p = FormatNumber(p, top);
    *p++ = 'H';
    p = FormatNumber(p, right);
    *p++ = 'V';
    p = FormatNumber(p, bottom);
    *p++ = 'H';
    p = std::copy(leftAt, leftAt + leftSize, p);
    *p++ = 'Z';
    bars.append(text, p);
  });
  if (!bars.empty()) {
    out += "<path fill=\"#000000\" d=\"";
    out += bars;
    out += "\"/>\n";
  }

  if (options.TextAsText) {
    if (!d.Glyphs.empty()) out += SvgTextRuns(d);
    out += "</svg>\n";
    return out;
  }

  // Glyphs and clips are defined first, then every run placed: the run's origin and scale (em
  // size over the face's design units) as one transform, each glyph at its pen position in
  // design units.
  std::string& defs = scratch.Clear(scratch.defs);
  std::string& uses = scratch.Clear(scratch.uses);
  std::string& glyphs = scratch.Clear(scratch.glyphs);
  std::vector<std::pair<gfx::Typeface, char32_t>>& ids = scratch.ids;  // index: the id's number
  ids.clear();
  int clips = 0;
  Pieces defsText(defs), usesText(uses), glyphsText(glyphs);
  for (const GlyphRun& run : d.Glyphs) {
    glyphs.clear();
    double pen = 0;
    double unitsPerEm = 1;  // the same for every glyph of the run's face
    for (std::size_t i = 0; i < run.Text.size();) {
      const char32_t c = NextCodePoint(run.Text, i);
      const SvgGlyph& g = SvgGlyphOf(run.Face, c);
      unitsPerEm = g.unitsPerEm;
      if (!g.path.empty()) {
        const std::pair<gfx::Typeface, char32_t> key{run.Face, c};
        const auto found = std::find(ids.begin(), ids.end(), key);
        const int id = static_cast<int>(found - ids.begin());
        if (found == ids.end()) {
          ids.push_back(key);
          defsText << "<path id=\"g";
          defsText.Integer(id) << "\" d=\"" << g.path << "\"/>\n";
        }
        glyphsText << "<use xlink:href=\"#g";
        glyphsText.Integer(id) << '"';
        if (pen != 0) {
          glyphsText << " x=\"";
          glyphsText.Number(pen) << '"';
        }
        glyphsText << "/>";
      }
      pen += g.advance;
    }
    glyphsText.Flush();
    if (glyphs.empty()) continue;
    if (run.Clip) {
      defsText << "<clipPath id=\"c";
      defsText.Integer(++clips) << "\"><rect x=\"";
      defsText.Number(run.Clip->Left) << "\" y=\"";
      defsText.Number(run.Clip->Top) << "\" width=\"";
      defsText.Number(run.Clip->Right - run.Clip->Left) << "\" height=\"";
      defsText.Number(run.Clip->Bottom - run.Clip->Top) << "\"/></clipPath>\n";
      usesText << "<g clip-path=\"url(#c";
      usesText.Integer(clips) << ")\">";
    }
    usesText << "<g transform=\"translate(";
    usesText.Number(run.X) << ' ';
    usesText.Number(run.Baseline) << ") scale(";
    usesText.Flush();
    AppendExactNumber(uses, run.Size / unitsPerEm);
    usesText << ")\">" << glyphs << "</g>";
    if (run.Clip) usesText << "</g>";
    usesText << '\n';
  }
  defsText.Flush();
  usesText.Flush();
  if (!defs.empty()) {
    out += "<defs>\n";
    out += defs;
    out += "</defs>\n";
  }
  if (!uses.empty()) {
    out += "<g fill=\"#000000\">\n";
    out += uses;
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace

double MillimetresPerUnit(const Drawing& d) {
  return d.Unit == DrawingUnit::Pixel    ? 25.4 / d.Dpi
         : d.Unit == DrawingUnit::Module ? d.ModuleMm
                                         : 1.0;
}

Error VectorPageRefusal(const Drawing& d, FileKind kind) {
  const double mmPerUnit = MillimetresPerUnit(d);
  const double widthMm = d.Width * mmPerUnit;
  const double heightMm = d.Height * mmPerUnit;
  if (!(mmPerUnit > 0) || !(widthMm > 0) || !(heightMm > 0) || !std::isfinite(widthMm) ||
      !std::isfinite(heightMm))
    return Error("dimensioni della pagina non ammesse per il file vettoriale");
  // Pages are in points; a side beyond what PDF readers open is refused before anything is made,
  // worded as a picture's refusal is: the size and the limit in the file's unit and in mm.
  const double widthPt = widthMm * kPointsPerMm;
  const double heightPt = heightMm * kPointsPerMm;
  if (kind != FileKind::Svg && (widthPt > kMaxPagePt || heightPt > kMaxPagePt))
    return Error("Pagina troppo grande: " + DecimalComma(widthPt, 2) + " x " +
                 DecimalComma(heightPt, 2) + " pt, " + PageSizeText(widthMm, heightMm) +
                 " (massimo " + ShortDecimal(kMaxPagePt, 2) + " pt per lato, " +
                 MillimetresText(kMaxPagePt / kPointsPerMm, 2) + " mm)");
  return {};
}

Error EncodeVector(const Drawing& d, const FileFormat& format, std::vector<std::uint8_t>* file) {
  file->clear();
  if (Error e = VectorPageRefusal(d, format.Kind)) return e;
  const double mmPerUnit = MillimetresPerUnit(d);
  const double widthMm = d.Width * mmPerUnit;
  const double heightMm = d.Height * mmPerUnit;
  const double widthPt = widthMm * kPointsPerMm;
  const double heightPt = heightMm * kPointsPerMm;

  try {
    std::string text;
    if (format.Kind == FileKind::Svg) {
      text = SvgDocument(d, format, widthMm, heightMm);
    } else {
      const double scale = mmPerUnit * kPointsPerMm;
      const bool pdf = format.Kind == FileKind::Pdf;
      std::string page = PageOf(d, pdf, scale, widthPt, heightPt);
      if (pdf) {
        PdfDocument document([&text](std::string_view bytes) {
          text.append(bytes);
          return true;
        });
        if (Error e = document.AddPage(widthPt, heightPt, page)) return e;
        if (Error e = document.Finish()) return e;
      } else {
        text = EpsDocument(page, widthPt, heightPt);
      }
    }
    // One block copy from a range of the vector's own type: char iterators would be copied
    // element by element, and a resize would first fill the bytes with zeros.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    file->assign(bytes, bytes + text.size());
  } catch (const std::bad_alloc&) {
    file->clear();
    return Error("memoria insufficiente per il file vettoriale");
  }
  return {};
}

std::string MillimetresText(double mm, int decimals) {
  return DecimalComma(mm, decimals);
}

std::string PageSizeText(double widthMm, double heightMm) {
  return MillimetresText(widthMm, 2) + " x " + MillimetresText(heightMm, 2) + " mm";
}

}  // namespace codicebarre
