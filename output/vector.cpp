#include "output/vector.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "util/unicode.h"

#if CODICEBARRE_HAVE_CAIRO
#include "output/cairo_library.h"
#endif

namespace codicebarre {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// Families for --text-as-text: the built-in face first, then the faces with its metrics.
constexpr const char* kFontFamilies = "'Liberation Sans', Arial, Helvetica, sans-serif";
#if !CODICEBARRE_HAVE_CAIRO
constexpr const char* kNoCairo =
    "PDF ed EPS non disponibili in questa versione del programma: usare SVG";
#endif

#if CODICEBARRE_HAVE_CAIRO
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  try {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  }
}

Error CairoError(const CairoLibrary& cairo, cairo_status_t status) {
  if (status == CAIRO_STATUS_NO_MEMORY)
    return Error("memoria insufficiente per il file vettoriale");
  if (status == CAIRO_STATUS_WRITE_ERROR)
    return Error("scrittura del file vettoriale non riuscita");
  if (status == CAIRO_STATUS_INVALID_SIZE)
    return Error("dimensioni della pagina non ammesse per il file vettoriale");
  return Error(std::string("la libreria cairo ha rifiutato il disegno (") +
               cairo.status_to_string(status) + ")");
}
#endif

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

// A coordinate to 6 decimals, trailing zeros dropped: a millionth of a unit is far below any
// printer's dot, and the files stay short.
void AppendNumber(std::string& out, double value) {
  char buf[64];
  // Whole numbers (most of a pixel drawing's edges) the short way.
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    const auto whole = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    out.append(buf, whole.ptr);
    return;
  }
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) {  // too long for fixed notation: not a page size we write
    r = std::to_chars(buf, buf + sizeof buf, value);
    if (r.ec != std::errc()) r.ptr = buf;
  }
  char* end = r.ptr;
  if (std::find(buf, end, '.') != end) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  out.append(text == "-0" || text.empty() ? "0" : text);
}

// A factor that multiplies whole design units: to the digits that give back the same double
// (60 / 2048 is 0.029296875), since six decimals would move an outline's far edge.
void AppendExactNumber(std::string& out, double value) {
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  if (r.ec != std::errc() || !std::isfinite(value)) {
    AppendNumber(out, value);
    return;
  }
  out.append(buf, r.ptr);
}

std::string Number(double value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

#if CODICEBARRE_HAVE_CAIRO
std::u32string CodePoints(std::u16string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) out.push_back(NextCodePoint(text, i));
  return out;
}

class OutlineCache {
 public:
  const gfx::GlyphOutline& Get(gfx::Typeface face, char32_t c) {
    auto [it, added] = outlines_.try_emplace({face, c});
    if (added) it->second = gfx::OutlineOf(face, c);
    return it->second;
  }

 private:
  std::map<std::pair<gfx::Typeface, char32_t>, gfx::GlyphOutline> outlines_;
};

void AddRun(const CairoLibrary& cairo, cairo_t* cr, const GlyphRun& run, OutlineCache& cache) {
  double pen = run.X;
  for (const char32_t c : CodePoints(run.Text)) {
    const gfx::GlyphOutline& glyph = cache.Get(run.Face, c);
    auto px = [&](double x) { return pen + x * run.Size; };
    auto py = [&](double y) { return run.Baseline + y * run.Size; };
    double curX = 0, curY = 0;
    for (const gfx::PathStep& step : glyph.Path) {
      switch (step.kind) {
        case gfx::PathStep::MoveTo:
          cairo.close_path(cr);
          cairo.move_to(cr, px(step.x[0]), py(step.y[0]));
          curX = step.x[0], curY = step.y[0];
          break;
        case gfx::PathStep::LineTo:
          cairo.line_to(cr, px(step.x[0]), py(step.y[0]));
          curX = step.x[0], curY = step.y[0];
          break;
        case gfx::PathStep::QuadTo: {
          // The same curve as a cubic: control points two thirds of the way to the quadratic's.
          const double c1x = curX + 2.0 / 3.0 * (step.x[0] - curX);
          const double c1y = curY + 2.0 / 3.0 * (step.y[0] - curY);
          const double c2x = step.x[1] + 2.0 / 3.0 * (step.x[0] - step.x[1]);
          const double c2y = step.y[1] + 2.0 / 3.0 * (step.y[0] - step.y[1]);
          cairo.curve_to(cr, px(c1x), py(c1y), px(c2x), py(c2y), px(step.x[1]), py(step.y[1]));
          curX = step.x[1], curY = step.y[1];
          break;
        }
        case gfx::PathStep::CubicTo:
          cairo.curve_to(cr, px(step.x[0]), py(step.y[0]), px(step.x[1]), py(step.y[1]),
                         px(step.x[2]), py(step.y[2]));
          curX = step.x[2], curY = step.y[2];
          break;
      }
    }
    cairo.close_path(cr);
    pen += glyph.Advance * run.Size;
  }
}
#endif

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

#if CODICEBARRE_HAVE_CAIRO
// cairo takes an EPS file's bounding box from the ink, rounded outward to whole points (and at
// times a point more), and flips the page over that box's top. The box written is the page we
// drew, with its exact size for readers that take it: x from 0 to the width, y from the flip's
// top down by the height.
void ExactBoundingBox(std::vector<std::uint8_t>* eps, double widthPt, double heightPt) {
  std::string text(eps->begin(), eps->end());
  static constexpr std::string_view kFlip = "\n1 0 0 -1 0 ";
  const std::size_t flip = text.find(kFlip);
  if (flip == std::string::npos) return;
  const double top = std::strtod(text.c_str() + flip + kFlip.size(), nullptr);
  const double bottom = top - heightPt;
  auto whole = [](double v, bool up) {
    return std::to_string(static_cast<long long>(up ? std::ceil(v - 1e-6) : std::floor(v + 1e-6)));
  };
  const std::string box =
      "0 " + whole(bottom, false) + " " + whole(widthPt, true) + " " + whole(top, true);
  const std::string exact = "0 " + Number(bottom) + " " + Number(widthPt) + " " + Number(top);
  auto replaceLine = [&](const std::string& key, bool addHiRes) {
    const std::size_t at = text.find("\n" + key);
    if (at == std::string::npos) return;
    const std::size_t end = text.find('\n', at + 1);
    if (end == std::string::npos) return;
    std::string line = "\n" + key + " " + box;
    if (addHiRes) line += "\n%%HiResBoundingBox: " + exact;
    text.replace(at, end - at, line);
  };
  replaceLine("%%BoundingBox:", true);
  replaceLine("%%PageBoundingBox:", false);
  eps->assign(text.begin(), text.end());
}
#endif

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
  const gfx::GlyphOutline outline = gfx::OutlineOf(face, c);
  SvgGlyph& g = it->second;
  if (outline.UnitsPerEm > 0) g.unitsPerEm = outline.UnitsPerEm;
  const double units = g.unitsPerEm;
  g.advance = outline.Advance * units;
  auto point = [&g, units](double x, double y) {
    AppendNumber(g.path, x * units);
    g.path += ' ';
    AppendNumber(g.path, y * units);
  };
  for (const gfx::PathStep& step : outline.Path) {
    switch (step.kind) {
      case gfx::PathStep::MoveTo:
        g.path += g.path.empty() ? "M" : "ZM";
        point(step.x[0], step.y[0]);
        break;
      case gfx::PathStep::LineTo:
        g.path += 'L';
        point(step.x[0], step.y[0]);
        break;
      case gfx::PathStep::QuadTo:
        g.path += 'Q';
        point(step.x[0], step.y[0]);
        g.path += ' ';
        point(step.x[1], step.y[1]);
        break;
      case gfx::PathStep::CubicTo:
        g.path += 'C';
        point(step.x[0], step.y[0]);
        g.path += ' ';
        point(step.x[1], step.y[1]);
        g.path += ' ';
        point(step.x[2], step.y[2]);
        break;
    }
  }
  if (!g.path.empty()) g.path += 'Z';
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

void AppendInteger(std::string& out, int value) {
  char buf[16];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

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
    bars += 'M';
    AppendNumber(bars, left);
    bars += ' ';
    AppendNumber(bars, top);
    bars += 'H';
    AppendNumber(bars, right);
    bars += 'V';
    AppendNumber(bars, bottom);
    bars += 'H';
    AppendNumber(bars, left);
    bars += 'Z';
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
          defs += "<path id=\"g";
          AppendInteger(defs, id);
          defs += "\" d=\"";
          defs += g.path;
          defs += "\"/>\n";
        }
        glyphs += "<use xlink:href=\"#g";
        AppendInteger(glyphs, id);
        glyphs += '"';
        if (pen != 0) {
          glyphs += " x=\"";
          AppendNumber(glyphs, pen);
          glyphs += '"';
        }
        glyphs += "/>";
      }
      pen += g.advance;
    }
    if (glyphs.empty()) continue;
    if (run.Clip) {
      defs += "<clipPath id=\"c";
      AppendInteger(defs, ++clips);
      defs += "\"><rect x=\"";
      AppendNumber(defs, run.Clip->Left);
      defs += "\" y=\"";
      AppendNumber(defs, run.Clip->Top);
      defs += "\" width=\"";
      AppendNumber(defs, run.Clip->Right - run.Clip->Left);
      defs += "\" height=\"";
      AppendNumber(defs, run.Clip->Bottom - run.Clip->Top);
      defs += "\"/></clipPath>\n";
      uses += "<g clip-path=\"url(#c";
      AppendInteger(uses, clips);
      uses += ")\">";
    }
    uses += "<g transform=\"translate(";
    AppendNumber(uses, run.X);
    uses += ' ';
    AppendNumber(uses, run.Baseline);
    uses += ") scale(";
    AppendExactNumber(uses, run.Size / unitsPerEm);
    uses += ")\">";
    uses += glyphs;
    uses += "</g>";
    if (run.Clip) uses += "</g>";
    uses += '\n';
  }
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
  return d.Unit == DrawingUnit::Module ? d.ModuleMm : 25.4 / d.Dpi;
}

Error CheckVectorKind(FileKind kind) {
  if (kind == FileKind::Svg) return {};
#if CODICEBARRE_HAVE_CAIRO
  return SystemCairo().error;
#else
  return Error(kNoCairo);
#endif
}

Error EncodeVector(const Drawing& d, const FileFormat& format, std::vector<std::uint8_t>* file) {
  file->clear();
  const double mmPerUnit = MillimetresPerUnit(d);
  const double widthMm = d.Width * mmPerUnit;
  const double heightMm = d.Height * mmPerUnit;
  if (!(mmPerUnit > 0) || !(widthMm > 0) || !(heightMm > 0) || !std::isfinite(widthMm) ||
      !std::isfinite(heightMm))
    return Error("dimensioni della pagina non ammesse per il file vettoriale");

  if (format.Kind == FileKind::Svg) {
    try {
      const std::string svg = SvgDocument(d, format, widthMm, heightMm);
      // One block copy from a range of the vector's own type: char iterators would be copied
      // element by element, and a resize would first fill the bytes with zeros.
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(svg.data());
      file->assign(bytes, bytes + svg.size());
    } catch (const std::bad_alloc&) {
      file->clear();
      return Error("memoria insufficiente per il file vettoriale");
    }
    return {};
  }

#if !CODICEBARRE_HAVE_CAIRO
  return Error(kNoCairo);
#else
  const LoadedCairo loaded = SystemCairo();
  if (!loaded.library) return loaded.error;
  const CairoLibrary& cairo = *loaded.library;
  std::vector<std::uint8_t> out;
  // PDF and EPS pages are in points: cairo keeps coordinates to 1/256 of a point (0.0014 mm),
  // far below any printer's dot.
  const double scale = mmPerUnit * kPointsPerMm;
  const double widthPt = widthMm * kPointsPerMm;
  const double heightPt = heightMm * kPointsPerMm;
  std::unique_ptr<cairo_surface_t, decltype(cairo.surface_destroy)> surface(nullptr,
                                                                            cairo.surface_destroy);
  if (format.Kind == FileKind::Pdf) {
    surface.reset(cairo.pdf_surface_create_for_stream(Append, &out, widthPt, heightPt));
    cairo.pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "codicebarre");
  } else {
    surface.reset(cairo.ps_surface_create_for_stream(Append, &out, widthPt, heightPt));
    cairo.ps_surface_set_eps(surface.get(), 1);
  }
  if (const cairo_status_t s = cairo.surface_status(surface.get()); s != CAIRO_STATUS_SUCCESS)
    return CairoError(cairo, s);

  {
    std::unique_ptr<cairo_t, decltype(cairo.destroy)> owner(cairo.create(surface.get()),
                                                            cairo.destroy);
    cairo_t* cr = owner.get();
    // The white page is painted, not assumed: a viewer's background may be anything, and the
    // EPS bounding box is the extent of what is drawn.
    cairo.set_source_rgb(cr, 1, 1, 1);
    cairo.paint(cr);
    cairo.scale(cr, scale, scale);
    cairo.set_source_rgb(cr, 0, 0, 0);
    cairo.set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);

    ForEachInkRect(d, [&cairo, cr](double left, double top, double right, double bottom) {
      cairo.rectangle(cr, left, top, right - left, bottom - top);
    });
    cairo.fill(cr);

    OutlineCache cache;
    for (const GlyphRun& run : d.Glyphs) {
      if (run.Clip) {
        cairo.save(cr);
        cairo.rectangle(cr, run.Clip->Left, run.Clip->Top, run.Clip->Right - run.Clip->Left,
                        run.Clip->Bottom - run.Clip->Top);
        cairo.clip(cr);
      }
      AddRun(cairo, cr, run, cache);
      cairo.fill(cr);
      if (run.Clip) cairo.restore(cr);
    }
    cairo.show_page(cr);
    if (const cairo_status_t s = cairo.status(cr); s != CAIRO_STATUS_SUCCESS)
      return CairoError(cairo, s);
  }
  cairo.surface_finish(surface.get());
  if (const cairo_status_t s = cairo.surface_status(surface.get()); s != CAIRO_STATUS_SUCCESS)
    return CairoError(cairo, s);

  if (format.Kind == FileKind::Eps) ExactBoundingBox(&out, widthPt, heightPt);
  *file = std::move(out);
  return {};
#endif
}

}  // namespace codicebarre
