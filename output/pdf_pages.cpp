/*
 * Turns drawings into PDF bytes and hands them to a callback as they are produced, keeping in
 * memory one page's content plus small tables of object offsets, page numbers and glyphs. AddPage
 * builds the content in a buffer, and a glyph met for the first time is written to the file
 * meanwhile as its own object. Pages refer by number to objects reserved at construction, whose
 * bodies Finish writes once the last page is in. Every write goes through Emit, which counts the
 * bytes for the cross-reference table and goes silent after the first failure.
 */
#include "output/pdf_pages.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "graphics/font.h"
#include "util/unicode.h"

namespace codicebarre {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// The text face's name in the document.
constexpr const char* kTextFontName = "LiberationSans";

// Size of one drawing unit in millimetres: a pixel at 254 dpi gives 0.1. Multiplied by
// kPointsPerMm it becomes the page's scale to points.
double MmPerUnit(const Drawing& d) {
  switch (d.Unit) {
    case DrawingUnit::Pixel:
      return 25.4 / d.Dpi;
    case DrawingUnit::Module:
      return d.ModuleMm;
    case DrawingUnit::Millimetre:
      break;
  }
  return 1.0;
}

// A number to 4 decimals, trailing zeros dropped: a ten-thousandth of a unit (of a millimetre on a
// page of labels) is far below any printer's dot.
void Num(std::string& out, double v) {
  // std::to_chars ignores the locale, so the separator is a point as PDF syntax needs. 2.5 gives
  // "2.5 ", 100 gives "100 " since stripping stops at the point, and -0.00001 ends as "0 ". The
  // closing space lets the next number or operator follow directly. NaN and infinity, which PDF
  // cannot express, become 0.
  char buf[64];
  if (!std::isfinite(v)) v = 0;
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  if (r.ec != std::errc()) {
    out += '0';
    return;
  }
  char* end = r.ptr;
  if (std::find(buf, end, '.') != end) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  std::string_view text(buf, static_cast<std::size_t>(end - buf));
  if (text == "-0") text = "0";
  out.append(text);
  out += ' ';
}

bool Deflate(const std::string& in, std::string* out, int level) {
  // compressBound gives the worst-case size, so the buffer is large enough; compress2 then sets
  // size to the bytes really used. On failure the content of out is not to be used.
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  out->resize(size);
  if (compress2(reinterpret_cast<Bytef*>(out->data()), &size,
                reinterpret_cast<const Bytef*>(in.data()), static_cast<uLong>(in.size()),
                level) != Z_OK)
    return false;
  out->resize(size);
  return true;
}

// Big-endian reads from a font file's tables.
int S16(const unsigned char* p) {
  // The cast to 16 bits restores the sign: bytes FF 38 read as -200, not 65336.
  return static_cast<std::int16_t>((p[0] << 8) | p[1]);
}
std::uint32_t U32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// What the font descriptor says of the face: its box, ascent and descent, in thousandths of an em.
struct FaceMetrics {
  int bbox[4] = {0, 0, 1000, 1000};
  int ascent = 800;
  int descent = -200;
};

// Falls back to the default figures when the file is too short, a needed table is absent or the
// units per em are 0, so the descriptor can be written in any case.
FaceMetrics MetricsOf(const gfx::FaceFile& file) {
  FaceMetrics m;
  if (file.size < 12) return m;
  const unsigned char* d = file.data;
  const int tables = (d[4] << 8) | d[5];
  const unsigned char* head = nullptr;
  const unsigned char* hhea = nullptr;
  // The table directory starts at byte 12 with 16 bytes per entry; the second condition keeps each
  // entry inside the file, whatever count the header declares.
  for (int i = 0; i < tables && 12 + 16 * (i + 1) <= static_cast<int>(file.size); ++i) {
    const unsigned char* entry = d + 12 + 16 * i;
    const std::uint32_t offset = U32(entry + 8);
    const std::uint32_t length = U32(entry + 12);
    // Added in 64 bits, since two 32-bit values could wrap and pass the test. The minimum lengths
    // below cover the fields read later, up to byte 43 of head and byte 7 of hhea.
    if (offset + static_cast<std::uint64_t>(length) > file.size) continue;
    if (std::string_view(reinterpret_cast<const char*>(entry), 4) == "head" && length >= 54)
      head = d + offset;
    if (std::string_view(reinterpret_cast<const char*>(entry), 4) == "hhea" && length >= 36)
      hhea = d + offset;
  }
  if (!head || !hhea) return m;
  const int units = (head[18] << 8) | head[19];
  if (units <= 0) return m;
  // Font units to thousandths of an em: with 2048 units per em, 1854 becomes 905.
  auto thousandths = [units](int v) { return static_cast<int>(std::lround(v * 1000.0 / units)); };
  for (int i = 0; i < 4; ++i) m.bbox[i] = thousandths(S16(head + 36 + 2 * i));
  m.ascent = thousandths(S16(hhea + 4));
  m.descent = thousandths(S16(hhea + 6));
  return m;
}

// The text face's file, compressed once per process.
const std::string& CompressedTextFace() {
  // call_once lets documents on several threads share the result. An empty string means
  // compression failed, and Finish then embeds the file uncompressed.
  static std::once_flag once;
  static std::string compressed;
  std::call_once(once, [] {
    const gfx::FaceFile file = gfx::FaceFileOf(gfx::Typeface::Sans);
    if (!Deflate(std::string(reinterpret_cast<const char*>(file.data), file.size), &compressed,
                 Z_BEST_COMPRESSION))
      compressed.clear();
  });
  return compressed;
}

// Two bytes as four hex digits, 0x41 giving "0041": the width the text strings and the codespace
// range of the ToUnicode map both rely on.
void Hex4(std::string& out, unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  out += buf;
}

// The character as UTF-16 code units in hexadecimal, for the ToUnicode map.
std::string Utf16Hex(char32_t c) {
  std::string out;
  if (c >= 0x10000) {
    // Surrogate pair: U+1F600 leaves 0xF600, whose top bits give D83D and low ten bits DE00, so
    // "D83DDE00".
    const char32_t v = c - 0x10000;
    Hex4(out, 0xD800 + (v >> 10));
    Hex4(out, 0xDC00 + (v & 0x3FF));
  } else {
    Hex4(out, c);
  }
  return out;
}

}  // namespace

PdfDocument::PdfDocument(Write write) : write_(std::move(write)) {
  // The four bytes above 127 in the second line mark the file as binary for tools that would
  // otherwise treat it as text. The callback is thus already called during construction.
  Emit("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  // Reserved now because pages need the numbers. By NewObject's count they are 2, 3 and 4.
  pagesObject_ = NewObject();      // 1
  resourcesObject_ = NewObject();  // 2
  infoObject_ = NewObject();       // 3
}

// Writes nothing: without a call to Finish the output has no page tree and no cross-reference
// table.
PdfDocument::~PdfDocument() = default;

// Reserves a number without writing. The first call leaves one entry and returns 2, so object n
// has its offset at index n - 2; whoever takes a number has to write that object before the table
// is made.
int PdfDocument::NewObject() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size()) + 1;  // 1 is the catalogue, written last
}

// The failure is remembered, so callers can ignore the result of single writes and test failed_
// once at the end. offset_ grows only by bytes the callback accepted.
bool PdfDocument::Emit(std::string_view bytes) {
  if (failed_) return false;
  if (!write_(bytes)) {
    failed_ = true;
    return false;
  }
  offset_ += bytes.size();
  return true;
}

bool PdfDocument::BeginObject(int number) {
  // Taken before the header is emitted, as the table must point at the object's number. Not for
  // object 1, which has no slot in offsets_.
  offsets_[static_cast<std::size_t>(number - 2)] = offset_;
  return Emit(std::to_string(number) + " 0 obj\n");
}

// Writes a whole object in one go; dictionary comes without its angle brackets. If compression
// fails the data goes out as it is, with no Filter entry. Length counts the body alone, not the
// newline before endstream.
bool PdfDocument::WriteStream(int number, const std::string& dictionary, const std::string& data,
                              bool compress) {
  std::string packed;
  const bool packedOk = compress && Deflate(data, &packed, Z_BEST_SPEED);
  const std::string& body = packedOk ? packed : data;
  BeginObject(number);
  Emit("<<" + dictionary + "/Length " + std::to_string(body.size()) +
       (packedOk ? "/Filter/FlateDecode" : "") + ">>\nstream\n");
  Emit(body);
  return Emit("\nendstream\nendobj\n");
}

// Looks the glyph up by face and character, and on a first request writes its form to the file.
// Blanks are cached too. The returned reference stays valid as the map grows, because std::map
// does not move its elements.
const PdfDocument::Glyph& PdfDocument::GlyphForm(int face, char32_t c) {
  const auto key = std::make_pair(face, c);
  if (const auto it = forms_.find(key); it != forms_.end()) return it->second;
  const gfx::GlyphOutline outline = gfx::OutlineOf(static_cast<gfx::Typeface>(face), c);
  // The outline in the face's design units (whole numbers), y downward as the drawing's.
  const double units = outline.UnitsPerEm > 0 ? outline.UnitsPerEm : 1000;
  Glyph glyph{-1, 0, outline.Advance, units};
  if (outline.Path.empty()) return forms_.emplace(key, glyph).first->second;
  glyph.name = formCount_++;
  std::string path;
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  double curX = 0, curY = 0;
  auto point = [&](double x, double y) {
    // Ems to design units: 0.5 em at 1000 units per em is 500. AddPage divides by the same
    // unitsPerEm when it places the form. The box also takes in control points, and a Bézier curve
    // never leaves the hull of its points, so it covers the ink.
    x *= units;
    y *= units;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
    Num(path, x);
    Num(path, y);
  };
  bool open = false;
  for (const gfx::PathStep& s : outline.Path) {
    switch (s.kind) {
      case gfx::PathStep::MoveTo:
        // A new contour closes the one before it; the last is closed after the loop. All contours
        // share one fill, so inner ones can cut holes by the nonzero winding rule.
        if (open) path += "h ";
        point(s.x[0], s.y[0]);
        path += "m ";
        open = true;
        curX = s.x[0], curY = s.y[0];
        break;
      case gfx::PathStep::LineTo:
        point(s.x[0], s.y[0]);
        path += "l ";
        curX = s.x[0], curY = s.y[0];
        break;
      case gfx::PathStep::QuadTo:
        // The same curve as a cubic: control points two thirds of the way to the quadratic's.
        point(curX + 2.0 / 3.0 * (s.x[0] - curX), curY + 2.0 / 3.0 * (s.y[0] - curY));
        // PDF has no quadratic operator. From 0 with control 3 to end 6, the cubic's controls are
        // 2 and 4. curX and curY must still hold the start point here, so they are updated last.
        point(s.x[1] + 2.0 / 3.0 * (s.x[0] - s.x[1]), s.y[1] + 2.0 / 3.0 * (s.y[0] - s.y[1]));
        point(s.x[1], s.y[1]);
        path += "c ";
        curX = s.x[1], curY = s.y[1];
        break;
      case gfx::PathStep::CubicTo:
        point(s.x[0], s.y[0]);
        point(s.x[1], s.y[1]);
        point(s.x[2], s.y[2]);
        path += "c ";
        curX = s.x[2], curY = s.y[2];
        break;
    }
  }
  path += "h f\n";
  const int object = NewObject();
  std::string dict = "/Type/XObject/Subtype/Form/BBox[";
  // Rounded outward, because a form's BBox clips what it draws.
  Num(dict, std::floor(minX));
  Num(dict, std::floor(minY));
  Num(dict, std::ceil(maxX));
  Num(dict, std::ceil(maxY));
  dict += "]";
  WriteStream(object, dict, path, true);
  glyph.object = object;
  return forms_.emplace(key, glyph).first->second;
}

std::string PdfDocument::TextRun(const GlyphRun& run) {
  // Only the number is taken here; Finish writes the font, when all the glyphs used are known.
  if (!fontObject_) fontObject_ = NewObject();
  std::string out = "BT/F1 ";
  Num(out, run.Size);
  // The page matrix turns y downward, which would set text upside down; the -1 turns it back
  // upright.
  out += "Tf 1 0 0 -1 ";
  Num(out, run.X);
  Num(out, run.Baseline);
  out += "Tm<";
  for (std::size_t i = 0; i < run.Text.size();) {
    const char32_t c = NextCodePoint(run.Text, i);
    const unsigned glyph = gfx::GlyphIndexOf(gfx::Typeface::Sans, c);
    // Remembers the glyph for the widths and the ToUnicode map. When two characters share a glyph
    // the first one stays.
    textGlyphs_.try_emplace(glyph, c);
    Hex4(out, glyph);
  }
  out += ">Tj ET\n";
  return out;
}

Error PdfDocument::AddPage(const Drawing& d) {
  const double mm = MmPerUnit(d);
  const double widthPt = d.Width * mm * kPointsPerMm;
  const double heightPt = d.Height * mm * kPointsPerMm;
  // Negated comparisons, so that a NaN size is refused as well.
  if (!(widthPt >= 3) || !(heightPt >= 3) || widthPt > 14400 || heightPt > 14400)
    return Error("pagina di dimensioni non ammesse in un PDF (da 3 a 14400 punti per lato)");
  std::string& c = content_;
  c.clear();
  // Drawing units to points, y downward from the page's top; ink is grey-scale black.
  const double k = mm * kPointsPerMm;
  // The matrix k 0 0 -k 0 height maps y to height - k*y: on a page 50 mm high, y = 0 lands at
  // 141.7 points and y = 50 at 0.
  Num(c, k);
  c += "0 0 ";
  Num(c, -k);
  c += "0 ";
  Num(c, heightPt);
  c += "cm 0 g\n";
  bool anyRect = false;
  for (const FilledRect& r : d.Rects) {
    double left = r.Area.Left, right = r.Area.Right;
    if (r.Bar && d.BarReduction > 0) {
      // Both edges move in by half, so the bar keeps its centre.
      left += d.BarReduction / 2;
      right -= d.BarReduction / 2;
    }
    // Drops empty rectangles, including a bar no wider than its reduction. A bar from 10 to 14
    // reduced by 1 runs from 10.5 to 13.5. With positive sizes all rectangles wind the same way,
    // so overlaps stay filled under the single f below.
    if (right <= left || r.Area.Bottom <= r.Area.Top) continue;
    Num(c, left);
    Num(c, r.Area.Top);
    Num(c, right - left);
    Num(c, r.Area.Bottom - r.Area.Top);
    c += "re\n";
    anyRect = true;
  }
  if (anyRect) c += "f\n";
  for (const GlyphRun& run : d.Glyphs) {
    // W intersects the clip and n ends the path without painting. The q here and the Q after the
    // run must stay paired, or the clip would also cut later runs.
    if (run.Clip) {
      c += "q ";
      Num(c, run.Clip->Left);
      Num(c, run.Clip->Top);
      Num(c, run.Clip->Right - run.Clip->Left);
      Num(c, run.Clip->Bottom - run.Clip->Top);
      c += "re W n\n";
    }
    // Real text needs the embedded face, which is Sans; runs in another face are drawn as outlines
    // even when marked AsText.
    if (run.AsText && run.Face == gfx::Typeface::Sans) {
      c += TextRun(run);
    } else {
      double pen = run.X;
      for (std::size_t i = 0; i < run.Text.size();) {
        const Glyph& g = GlyphForm(static_cast<int>(run.Face), NextCodePoint(run.Text, i));
        if (g.name >= 0) {
          // With size 10 and 1000 units per em the scale is 0.01, so a shape 700 units high comes
          // out 7 drawing units high. A blank draws nothing but still moves the pen.
          const double scale = run.Size / g.unitsPerEm;
          c += "q ";
          Num(c, scale);
          c += "0 0 ";
          Num(c, scale);
          Num(c, pen);
          Num(c, run.Baseline);
          c += "cm/G" + std::to_string(g.name) + " Do Q\n";
        }
        pen += g.advance * run.Size;
      }
    }
    if (run.Clip) c += "Q\n";
  }
  const int contents = NewObject();
  const int page = NewObject();
  // The page's stream starts only now: glyph forms written during the loops above are complete
  // objects and could not sit inside another one.
  WriteStream(contents, "", c, true);
  std::string p = std::to_string(page) + " 0 obj\n<</Type/Page/Parent " +
                  std::to_string(pagesObject_) + " 0 R/MediaBox[0 0 ";
  Num(p, widthPt);
  Num(p, heightPt);
  p += "]/Resources " + std::to_string(resourcesObject_) + " 0 R/Contents " +
       std::to_string(contents) + " 0 R>>\nendobj\n";
  // Does BeginObject's bookkeeping by hand, since p already contains the object header.
  offsets_[static_cast<std::size_t>(page - 2)] = offset_;
  Emit(p);
  pageObjects_.push_back(page);
  if (failed_) return Error("scrittura del PDF non riuscita");
  return {};
}

// To be called once, after the last page: it writes the bodies of the objects reserved earlier,
// then the table that needs all their offsets.
Error PdfDocument::Finish() {
  if (pageObjects_.empty()) return Error("nessuna pagina da scrivere");
  // The page tree.
  std::string kids;
  for (const int page : pageObjects_) kids += std::to_string(page) + " 0 R ";
  BeginObject(pagesObject_);
  Emit("<</Type/Pages/Count " + std::to_string(pageObjects_.size()) + "/Kids[" + kids +
       "]>>\nendobj\n");

  // The text font: the face embedded whole, glyph ids as character codes (Identity-H), and a map
  // back to the characters so that the text can be searched and copied.
  if (fontObject_) {
    // All four numbers are taken first, because these objects refer to one another before they are
    // written.
    const int descendant = NewObject();
    const int descriptor = NewObject();
    const int file = NewObject();
    const int toUnicode = NewObject();
    const gfx::FaceFile face = gfx::FaceFileOf(gfx::Typeface::Sans);
    const FaceMetrics m = MetricsOf(face);
    BeginObject(fontObject_);
    Emit(std::string("<</Type/Font/Subtype/Type0/BaseFont/") + kTextFontName +
         "/Encoding/Identity-H/DescendantFonts[" + std::to_string(descendant) + " 0 R]/ToUnicode " +
         std::to_string(toUnicode) + " 0 R>>\nendobj\n");
    std::string widths;
    for (const auto& [glyph, ch] : textGlyphs_) {
      // One entry per glyph, its id followed by the width in thousandths of an em: glyph 36 with
      // an advance of 0.667 gives "36[667 ]".
      widths += std::to_string(glyph) + "[";
      Num(widths, gfx::OutlineOf(gfx::Typeface::Sans, ch).Advance * 1000);
      widths += "]";
    }
    BeginObject(descendant);
    Emit(std::string("<</Type/Font/Subtype/CIDFontType2/BaseFont/") + kTextFontName +
         "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " +
         std::to_string(descriptor) + " 0 R/DW 1000/W[" + widths +
         "]/CIDToGIDMap/Identity>>\nendobj\n");
    BeginObject(descriptor);
    Emit(std::string("<</Type/FontDescriptor/FontName/") + kTextFontName + "/Flags 32/FontBBox[" +
         std::to_string(m.bbox[0]) + " " + std::to_string(m.bbox[1]) + " " +
         std::to_string(m.bbox[2]) + " " + std::to_string(m.bbox[3]) + "]/ItalicAngle 0/Ascent " +
         std::to_string(m.ascent) + "/Descent " + std::to_string(m.descent) + "/CapHeight " +
         std::to_string(m.ascent) + "/StemV 80/FontFile2 " + std::to_string(file) +
         " 0 R>>\nendobj\n");
    const std::string& packed = CompressedTextFace();
    BeginObject(file);
    if (!packed.empty()) {
      // Length is the stored size, Length1 the size of the font file once decompressed.
      Emit("<</Length " + std::to_string(packed.size()) + "/Length1 " + std::to_string(face.size) +
           "/Filter/FlateDecode>>\nstream\n");
      Emit(packed);
    } else {
      Emit("<</Length " + std::to_string(face.size) + "/Length1 " + std::to_string(face.size) +
           ">>\nstream\n");
      Emit(std::string_view(reinterpret_cast<const char*>(face.data), face.size));
    }
    Emit("\nendstream\nendobj\n");
    std::string cmap =
        "/CIDInit/ProcSet findresource begin 12 dict begin begincmap\n"
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
        "/CMapName/Adobe-Identity-UCS def/CMapType 2 def\n"
        "1 begincodespacerange <0000><FFFF> endcodespacerange\n";
    std::vector<std::pair<unsigned, char32_t>> entries(textGlyphs_.begin(), textGlyphs_.end());
    // A bfchar block may hold at most 100 entries, so 250 glyphs go out as 100, 100 and 50.
    for (std::size_t i = 0; i < entries.size(); i += 100) {
      const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
      cmap += std::to_string(n) + " beginbfchar\n";
      for (std::size_t j = i; j < i + n; ++j) {
        cmap += "<";
        Hex4(cmap, entries[j].first);
        cmap += "><" + Utf16Hex(entries[j].second) + ">\n";
      }
      cmap += "endbfchar\n";
    }
    cmap += "endcmap CMapName currentdict/CMap defineresource pop end end\n";
    WriteStream(toUnicode, "", cmap, true);
  }

  // The resources every page shares.
  std::string resources = "<</ProcSet[/PDF/Text]";
  bool anyForm = false;
  for (const auto& [key, glyph] : forms_) {
    // Blanks have no form object to name. The XObject dictionary is opened at the first real form,
    // so a document without any has none.
    if (glyph.name < 0) continue;
    if (!anyForm) resources += "/XObject<<";
    anyForm = true;
    resources += "/G" + std::to_string(glyph.name) + " " + std::to_string(glyph.object) + " 0 R";
  }
  if (anyForm) resources += ">>";
  // F1 is the name TextRun selects.
  if (fontObject_) resources += "/Font<</F1 " + std::to_string(fontObject_) + " 0 R>>";
  resources += ">>\nendobj\n";
  BeginObject(resourcesObject_);
  Emit(resources);

  BeginObject(infoObject_);
  Emit("<</Creator(codicebarre)/Producer(codicebarre)>>\nendobj\n");

  // The catalogue last, as object 1, then the cross-reference table.
  const std::uint64_t catalogue = offset_;
  Emit("1 0 obj\n<</Type/Catalog/Pages " + std::to_string(pagesObject_) + " 0 R>>\nendobj\n");
  const std::uint64_t xref = offset_;
  // Two more than offsets_ holds: the free entry 0 and the catalogue. One page without text or
  // glyphs has five offsets, so 7 entries, 0 to 6.
  std::string table = "xref\n0 " + std::to_string(offsets_.size() + 2) + "\n0000000000 65535 f \n";
  char line[32];
  // Each entry must be exactly 20 bytes, hence the space before the newline: readers find an
  // object's entry by multiplication.
  std::snprintf(line, sizeof line, "%010llu 00000 n \n",
                static_cast<unsigned long long>(catalogue));
  table += line;
  // The entries carry no number, so their order is what ties them to objects 2, 3 and so on.
  for (const std::uint64_t at : offsets_) {
    std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(at));
    table += line;
  }
  table += "trailer\n<</Size " + std::to_string(offsets_.size() + 2) + "/Root 1 0 R/Info " +
           std::to_string(infoObject_) + " 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  Emit(table);
  if (failed_) return Error("scrittura del PDF non riuscita");
  return {};
}

}  // namespace codicebarre
