// The only file that speaks to FreeType.
#include "graphics/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_SYSTEM_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/thread_exit.h"
#include "util/unicode.h"

extern const unsigned char kLiberationSansRegular[];
extern const std::size_t kLiberationSansRegular_size;
extern const unsigned char kOcrB[];
extern const std::size_t kOcrB_size;

namespace codicebarre::gfx {
namespace {

// Glyphs larger than this would only ever be clipped away by any bitmap we allow.
constexpr int kMaxPixelSize = 4000;

struct Glyph {
  int advance = 0;  // hinted, whole pixels
  int left = 0;     // bitmap offset from the pen position
  int top = 0;      // bitmap top above the baseline
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> coverage;
  MonoBitmap::Stampable stamp;  // the coverage for two-colour pictures (MonoBitmap::Stamp)
};

// FreeType's own out-of-memory error, as the rest of the program sees a failed allocation.
void ThrowIfOutOfMemory(FT_Error error) {
  if (error == FT_Err_Out_Of_Memory) throw std::bad_alloc();
}

// FreeType does not survive every failed allocation: under a small address-space limit a glyph
// load that met one crashed inside FreeType (an out-of-bounds copy in FT_Load_Glyph, on a fresh
// face). So FreeType never sees one: an allocation the system refuses is served from a reserve
// set aside in the program's own image, the call completes, and its face is then marked broken,
// reported as out of memory (std::bad_alloc) and made anew on its next use. Blocks of the reserve
// are handed out in order and the whole reserve is reused once none is in use.
class Reserve {
 public:
  void* Allocate(std::size_t size) {
    size = (size + kAlign - 1) / kAlign * kAlign;
    std::lock_guard<std::mutex> lock(mutex_);
    if (size > sizeof(bytes_) - used_) return nullptr;  // exhausted: FreeType's own handling
    void* block = bytes_ + used_;
    used_ += size;
    ++live_;
    return block;
  }
  bool Holds(const void* block) const {
    const auto* p = static_cast<const unsigned char*>(block);
    return p >= bytes_ && p < bytes_ + sizeof(bytes_);
  }
  void Free() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (--live_ == 0) used_ = 0;
  }

 private:
  static constexpr std::size_t kAlign = alignof(std::max_align_t);
  std::mutex mutex_;
  std::size_t used_ = 0;
  std::size_t live_ = 0;
  alignas(std::max_align_t) unsigned char bytes_[std::size_t{4} << 20];
};

Reserve g_reserve;

// FreeType's allocator: memory->user is the face's "starved" flag.
void* FtAllocate(FT_Memory memory, long size) {
  if (size <= 0) return nullptr;
  if (void* block = std::malloc(static_cast<std::size_t>(size))) return block;
  *static_cast<bool*>(memory->user) = true;
  return g_reserve.Allocate(static_cast<std::size_t>(size));
}
void FtFree(FT_Memory, void* block) {
  if (g_reserve.Holds(block))
    g_reserve.Free();
  else
    std::free(block);
}
void* FtReallocate(FT_Memory memory, long current, long size, void* block) {
  if (!g_reserve.Holds(block)) {
    if (void* grown = std::realloc(block, static_cast<std::size_t>(size))) return grown;
  }
  void* moved = FtAllocate(memory, size);
  if (!moved) return nullptr;
  std::memcpy(moved, block, static_cast<std::size_t>(std::min(current, size)));
  FtFree(memory, block);
  return moved;
}

// One FreeType instance per face and thread: FreeType faces are not thread-safe, and renders of
// the batch tool run on several threads at once.
class FaceCache {
 public:
  FaceCache(const unsigned char* data, std::size_t size) {
    memory_.user = &starved_;
    memory_.alloc = FtAllocate;
    memory_.free = FtFree;
    memory_.realloc = FtReallocate;
    if (const FT_Error e = FT_New_Library(&memory_, &library_)) {
      ThrowIfOutOfMemory(e);
      throw std::runtime_error("FreeType non disponibile");
    }
    FT_Add_Default_Modules(library_);
    if (const FT_Error e =
            FT_New_Memory_Face(library_, data, static_cast<FT_Long>(size), 0, &face_)) {
      FT_Done_Library(library_);
      ThrowIfOutOfMemory(e);
      throw std::runtime_error("Carattere incorporato non leggibile");
    }
    if (starved_) {
      FT_Done_Face(face_);
      FT_Done_Library(library_);
      throw std::bad_alloc();
    }
  }
  ~FaceCache() {
    FT_Done_Face(face_);
    FT_Done_Library(library_);
  }
  FaceCache(const FaceCache&) = delete;
  FaceCache& operator=(const FaceCache&) = delete;

  void Select(int px) {
    px = std::clamp(px, 1, kMaxPixelSize);
    if (px == pixel_size_) return;
    // Not selected: the next call tries again rather than drawing at the old size.
    pixel_size_ = 0;
    if (const FT_Error e = FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(px))) Fail(e);
    CheckMemory();
    pixel_size_ = px;
    ascender_ = static_cast<int>(face_->size->metrics.ascender >> 6);
    descender_ = static_cast<int>(face_->size->metrics.descender >> 6);
  }
  int Ascender() const { return ascender_; }
  int Height() const { return ascender_ - descender_; }

  FT_Face Raw() { return face_; }
  bool Broken() const { return broken_; }
  // After each FreeType call: an allocation served from the reserve breaks the face.
  void CheckMemory() {
    if (starved_) Fail(FT_Err_Out_Of_Memory);
  }
  // Marks the face as not to be used again, and says why.
  [[noreturn]] void Fail(FT_Error error) {
    broken_ = true;
    ThrowIfOutOfMemory(error);
    throw std::runtime_error("il carattere incorporato non si lascia disegnare");
  }

  // Advance only: measuring needs no rendering.
  int Advance(char32_t c) { return Lookup(c, false).advance; }
  const Glyph& Rendered(char32_t c) { return Lookup(c, true); }

 private:
  struct Entry {
    Glyph glyph;
    bool rendered = false;
  };

  const Glyph& Lookup(char32_t c, bool render) {
    const std::uint64_t key = (static_cast<std::uint64_t>(pixel_size_) << 32) | c;
    auto it = cache_.find(key);
    if (it != cache_.end() && (it->second.rendered || !render)) return it->second.glyph;
    if (cache_.size() > 8192) cache_.clear();  // bounded whatever text comes along
    // Made whole before it is cached: a glyph that FreeType could not load for want of memory,
    // or whose copy could not be made, must not stay in the cache as a blank (every later
    // picture would lack that digit) nor half made (its size without its coverage).
    Glyph glyph;
    const FT_UInt index = FT_Get_Char_Index(face_, c);
    const FT_Error error = FT_Load_Glyph(face_, index, render ? FT_LOAD_RENDER : FT_LOAD_DEFAULT);
    CheckMemory();
    if (error) {
      Fail(error);
    } else {
      const FT_GlyphSlot slot = face_->glyph;
      glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      if (render) {
        const FT_Bitmap& bm = slot->bitmap;
        glyph.coverage.resize(static_cast<std::size_t>(bm.width) * bm.rows);
        for (unsigned r = 0; r < bm.rows; ++r) {
          const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
          std::copy(src, src + bm.width, glyph.coverage.begin() + r * bm.width);
        }
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(bm.width);
        glyph.rows = static_cast<int>(bm.rows);
        glyph.stamp = MonoBitmap::Prepare(glyph.coverage.data(), glyph.width, glyph.rows);
      }
    }
    Entry& e = cache_[key];
    e.glyph = std::move(glyph);
    e.rendered = e.rendered || render;
    return e.glyph;
  }

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  int pixel_size_ = 0;
  int ascender_ = 0;
  int descender_ = 0;
  bool broken_ = false;
  bool starved_ = false;
  FT_MemoryRec_ memory_{};
  std::unordered_map<std::uint64_t, Entry> cache_;
};

// A face's unscaled outlines, made once per thread: a drawing asks for the same few digits'
// outlines and ink boxes for every code. Kept by glyph, so they are at most as many as the face
// has glyphs and none is ever dropped (callers hold references); the characters' glyph numbers
// are kept beside them, and forgotten when too many different characters came along.
struct OutlineMemo {
  struct Made {
    GlyphOutline outline;
    OutlineBounds bounds;
  };
  std::unordered_map<unsigned, Made> byGlyph;
  std::unordered_map<char32_t, const Made*> byCharacter;
};

// Only plain pointers are thread_local: see platform/thread_exit.h for why the caches
// themselves are not. The holder lives as long as its thread; the face in it is replaced
// when it broke, and the outlines stay.
struct Holder {
  std::unique_ptr<FaceCache> face;
  OutlineMemo outlines;
};

Holder& HolderOf(Typeface face) {
  thread_local Holder* sans = nullptr;
  thread_local Holder* ocrb = nullptr;
  Holder*& holder = face == Typeface::OcrB ? ocrb : sans;
  if (!holder) {
    auto fresh = std::make_unique<Holder>();
    platform::DestroyAtThreadExit(fresh.get(), [](void* p) { delete static_cast<Holder*>(p); });
    holder = fresh.release();
  }
  return *holder;
}

// The face, at no size in particular (for unscaled outlines and glyph numbers).
FaceCache& UnsizedFace(Typeface face, Holder& holder) {
  if (holder.face && holder.face->Broken()) holder.face.reset();
  if (!holder.face)
    holder.face = face == Typeface::OcrB ? std::make_unique<FaceCache>(kOcrB, kOcrB_size)
                                         : std::make_unique<FaceCache>(kLiberationSansRegular,
                                                                       kLiberationSansRegular_size);
  return *holder.face;
}

FaceCache& Face(const Font& font) {
  FaceCache& face = UnsizedFace(font.Face, HolderOf(font.Face));
  face.Select(font.PixelSize());
  return face;
}

// Decodes UTF-16; an unpaired surrogate stands for itself and so draws the missing-glyph box.
template <typename F>
void ForEachCodePoint(std::u16string_view text, F f) {
  for (std::size_t i = 0; i < text.size();) f(NextCodePoint(text, i));
}

}  // namespace

int Font::PixelSize() const {
  if (Pixels > 0) return std::min(Pixels, kMaxPixelSize);
  // Exact in double for any int Size; nearbyint keeps the halfway case on the even integer.
  const double px = std::nearbyint(static_cast<double>(Size) * 96.0 / 72.0);
  return static_cast<int>(std::clamp(px, 1.0, static_cast<double>(kMaxPixelSize)));
}

namespace {

// A character's advance, or a face's ascender (character 0), at one pixel size: kept per thread
// in a few direct-mapped slots, since a code's digits are measured one at a time for every code.
struct Measured {
  int px = 0;  // 0: empty
  Typeface face = Typeface::Sans;
  char16_t c = 0;
  int value = 0;
};

template <typename Measure>
int MeasuredOnce(const Font& font, char16_t c, Measure measure) {
  thread_local std::array<Measured, 64> slots;
  const int px = font.PixelSize();
  const auto at = (static_cast<unsigned>(c) * 31u + static_cast<unsigned>(px) * 7u +
                   (font.Face == Typeface::OcrB ? 1u : 0u)) %
                  slots.size();
  Measured& slot = slots[at];
  if (slot.px == px && slot.face == font.Face && slot.c == c) return slot.value;
  const int value = measure();
  slot = {px, font.Face, c, value};
  return value;
}

}  // namespace

int TextWidth(const Font& font, std::u16string_view text) {
  if (text.size() == 1 && !IsSurrogate(text[0]) && text[0] != 0)
    return MeasuredOnce(
        font, text[0], [&font, c = text[0]] { return std::min(Face(font).Advance(c), INT32_MAX); });
  FaceCache& face = Face(font);
  long long width = 0;
  ForEachCodePoint(text, [&](char32_t c) { width += face.Advance(c); });
  return static_cast<int>(std::min<long long>(width, INT32_MAX));
}

int TextHeight(const Font& font) {
  return Face(font).Height();
}

int TextAscent(const Font& font) {
  return MeasuredOnce(font, 0, [&font] { return Face(font).Ascender(); });
}

namespace {

GlyphOutline LoadOutline(FaceCache& cache, unsigned index) {
  FT_Face ft = cache.Raw();
  GlyphOutline out;
  const FT_Error loaded = FT_Load_Glyph(ft, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
  cache.CheckMemory();
  if (loaded) {
    if (loaded == FT_Err_Out_Of_Memory) cache.Fail(loaded);
    return out;
  }
  const double em = ft->units_per_EM;
  out.UnitsPerEm = ft->units_per_EM;
  out.Advance = static_cast<double>(ft->glyph->advance.x) / em;
  if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return out;
  struct Sink {
    double em;
    std::vector<PathStep>* path;
    void Add(PathStep::Kind kind, std::initializer_list<const FT_Vector*> points) {
      PathStep step;
      step.kind = kind;
      int i = 0;
      for (const FT_Vector* p : points) {
        step.x[i] = static_cast<double>(p->x) / em;
        step.y[i] = -static_cast<double>(p->y) / em;  // font units grow upward
        ++i;
      }
      path->push_back(step);
    }
  } sink{em, &out.Path};
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* user) {
    static_cast<Sink*>(user)->Add(PathStep::MoveTo, {to});
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* user) {
    static_cast<Sink*>(user)->Add(PathStep::LineTo, {to});
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
    static_cast<Sink*>(user)->Add(PathStep::QuadTo, {c, to});
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    static_cast<Sink*>(user)->Add(PathStep::CubicTo, {c1, c2, to});
    return 0;
  };
  if (FT_Outline_Decompose(&ft->glyph->outline, &funcs, &sink) != 0) out.Path.clear();
  return out;
}

const OutlineMemo::Made& Memoised(Typeface face, char32_t character) {
  Holder& holder = HolderOf(face);
  OutlineMemo& memo = holder.outlines;
  if (const auto it = memo.byCharacter.find(character); it != memo.byCharacter.end())
    return *it->second;
  FaceCache& cache = UnsizedFace(face, holder);
  const unsigned index = FT_Get_Char_Index(cache.Raw(), character);
  auto made = memo.byGlyph.find(index);
  if (made == memo.byGlyph.end()) {
    OutlineMemo::Made fresh;
    fresh.outline = LoadOutline(cache, index);
    fresh.bounds = BoundsOf(fresh.outline);
    made = memo.byGlyph.emplace(index, std::move(fresh)).first;
  }
  if (memo.byCharacter.size() >= 65536) memo.byCharacter.clear();
  memo.byCharacter.emplace(character, &made->second);
  return made->second;
}

}  // namespace

const GlyphOutline& OutlineOf(Typeface face, char32_t character) {
  return Memoised(face, character).outline;
}

namespace {

// What BoundsOf(OutlineOf(OcrB, c)) gives for the characters the gs1 layout measures in every
// picture, so that one code need not have FreeType interpret these glyphs for their boxes as
// well as for their dots (the font test compares each with FreeType's outline).
struct KnownInk {
  char32_t character;
  OutlineBounds bounds;
};
constexpr KnownInk kOcrBInk[] = {
    {U'0',
     {0x1.ced916872b021p-4, 0x1.39db22d0e5604p-1, -0x1.8bc6a7ef9db23p-1, 0x1.cac083126e979p-7,
      false}},
    {U'1',
     {0x1.26e978d4fdf3bp-3, 0x1.d2f1a9fbe76c9p-2, -0x1.8a3d70a3d70a4p-1, 0x1.47ae147ae147bp-7,
      false}},
    {U'2',
     {0x1.0a3d70a3d70a4p-3, 0x1.2f9db22d0e56p-1, -0x1.8bc6a7ef9db23p-1, -0x1.0624dd2f1a9fcp-10,
      false}},
    {U'3',
     {0x1.ced916872b021p-4, 0x1.353f7ced91687p-1, -0x1.84189374bc6a8p-1, 0x1.a9fbe76c8b439p-7,
      false}},
    {U'4',
     {0x1.ced916872b021p-4, 0x1.39db22d0e5604p-1, -0x1.8a3d70a3d70a4p-1, 0x1.47ae147ae147bp-7,
      false}},
    {U'5',
     {0x1.1cac083126e98p-3, 0x1.25604189374bcp-1, -0x1.84189374bc6a8p-1, 0x1.a9fbe76c8b439p-7,
      false}},
    {U'6',
     {0x1.ced916872b021p-4, 0x1.39db22d0e5604p-1, -0x1.8a3d70a3d70a4p-1, 0x1.a9fbe76c8b439p-7,
      false}},
    {U'7',
     {0x1.ced916872b021p-4, 0x1.39db22d0e5604p-1, -0x1.84189374bc6a8p-1, 0x1.47ae147ae147bp-7,
      false}},
    {U'8',
     {0x1.ced916872b021p-4, 0x1.39db22d0e5604p-1, -0x1.8bc6a7ef9db23p-1, 0x1.cac083126e979p-7,
      false}},
    {U'9',
     {0x1.ced916872b021p-4, 0x1.39db22d0e5604p-1, -0x1.8bc6a7ef9db23p-1, 0x1.47ae147ae147bp-7,
      false}},
    {U'<',
     {0x1.ced916872b021p-4, 0x1.39db22d0e5604p-1, -0x1.645a1cac08312p-1, -0x1.0624dd2f1a9fcp-4,
      false}},
    {U'>',
     {0x1.ced916872b021p-4, 0x1.39db22d0e5604p-1, -0x1.645a1cac08312p-1, -0x1.0624dd2f1a9fcp-4,
      false}},
};

}  // namespace

const OutlineBounds& InkBoundsOf(Typeface face, char32_t character) {
  if (face == Typeface::OcrB)
    for (const KnownInk& known : kOcrBInk)
      if (known.character == character) return known.bounds;
  return Memoised(face, character).bounds;
}

std::span<const char32_t> CharactersWithKnownInk() {
  static const std::u32string characters = [] {
    std::u32string all;
    for (const KnownInk& known : kOcrBInk) all.push_back(known.character);
    return all;
  }();
  return characters;
}

OutlineBounds BoundsOf(const GlyphOutline& outline) {
  OutlineBounds b{1e300, -1e300, 1e300, -1e300, true};
  for (const PathStep& step : outline.Path) {
    const int n = step.kind == PathStep::CubicTo ? 3 : step.kind == PathStep::QuadTo ? 2 : 1;
    for (int k = 0; k < n; ++k) {
      b.Left = std::min(b.Left, step.x[k]);
      b.Right = std::max(b.Right, step.x[k]);
      b.Top = std::min(b.Top, step.y[k]);
      b.Bottom = std::max(b.Bottom, step.y[k]);
      b.Empty = false;
    }
  }
  return b.Empty ? OutlineBounds{} : b;
}

FaceFile FaceFileOf(Typeface face) {
  if (face == Typeface::OcrB) return {kOcrB, kOcrB_size};
  return {kLiberationSansRegular, kLiberationSansRegular_size};
}

unsigned GlyphIndexOf(Typeface face, char32_t character) {
  return FT_Get_Char_Index(UnsizedFace(face, HolderOf(face)).Raw(), character);
}

void DrawText(Bitmap& bitmap, const Font& font, int x, int y, std::u16string_view text,
              const Rect& clip) {
  const int cl = std::max(clip.left, 0);
  const int ct = std::max(clip.top, 0);
  const int cr = std::min(clip.right, bitmap.Width());
  const int cb = std::min(clip.bottom, bitmap.Height());
  if (cl >= cr || ct >= cb) return;

  FaceCache& face = Face(font);
  const long long baseline = static_cast<long long>(y) + face.Ascender();
  long long pen = x;
  const Color ink = font.Colour;
  ForEachCodePoint(text, [&](char32_t c) {
    const Glyph& g = face.Rendered(c);
    const long long gx = pen + g.left;
    const long long gy = baseline - g.top;
    pen += g.advance;
    for (int r = 0; r < g.rows; ++r) {
      const long long py = gy + r;
      if (py < ct || py >= cb) continue;
      std::uint8_t* row = bitmap.Row(static_cast<int>(py));
      for (int col = 0; col < g.width; ++col) {
        const long long px = gx + col;
        if (px < cl || px >= cr) continue;
        const unsigned a = g.coverage[static_cast<std::size_t>(r) * g.width + col];
        if (a == 0) continue;
        std::uint8_t* p = row + px * 3;
        if (a == 255) {  // what the blend below gives for full coverage, without the arithmetic
          p[0] = ink.r;
          p[1] = ink.g;
          p[2] = ink.b;
          continue;
        }
        p[0] = static_cast<std::uint8_t>((p[0] * (255 - a) + ink.r * a + 127) / 255);
        p[1] = static_cast<std::uint8_t>((p[1] * (255 - a) + ink.g * a + 127) / 255);
        p[2] = static_cast<std::uint8_t>((p[2] * (255 - a) + ink.b * a + 127) / 255);
      }
    }
  });
}

void DrawText(MonoBitmap& bitmap, const Font& font, int x, int y, std::u16string_view text,
              const Rect& clip) {
  const int cl = std::max(clip.left, 0);
  const int ct = std::max(clip.top, 0);
  const int cr = std::min(clip.right, bitmap.Width());
  const int cb = std::min(clip.bottom, bitmap.Height());
  if (cl >= cr || ct >= cb) return;

  FaceCache& face = Face(font);
  const long long baseline = static_cast<long long>(y) + face.Ascender();
  long long pen = x;
  ForEachCodePoint(text, [&](char32_t c) {
    const Glyph& g = face.Rendered(c);
    const long long gx = pen + g.left;
    const long long gy = baseline - g.top;
    pen += g.advance;
    // Wholly inside the clip: a word a row where the dots under it are white or black.
    if (gx >= cl && gy >= ct && gx + g.width <= cr && gy + g.rows <= cb &&
        bitmap.Stamp(static_cast<int>(gx), static_cast<int>(gy), g.stamp))
      return;
    for (int r = 0; r < g.rows; ++r) {
      const long long py = gy + r;
      if (py < ct || py >= cb) continue;
      // The glyph's columns inside the clip.
      const long long from = std::max<long long>(gx, cl);
      const long long to = std::min<long long>(gx + g.width, cr);
      if (from >= to) continue;
      bitmap.Blend(static_cast<int>(from), static_cast<int>(py),
                   g.coverage.data() + static_cast<std::size_t>(r) * g.width + (from - gx),
                   static_cast<int>(to - from));
    }
  });
}

}  // namespace codicebarre::gfx
