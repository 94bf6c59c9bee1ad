#pragma once
// cairo, loaded at the first PDF or EPS file rather than when the program starts: its fifteen
// libraries would otherwise double the start-up of every run, SVG and raster ones included. Only
// cairo's declarations are taken from its headers; nothing links against it.
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <string>

#include "util/error.h"

namespace codicebarre {

// Every cairo function the vector files use, without the "cairo_" of its name.
#define CODICEBARRE_CAIRO_FUNCTIONS(X) \
  X(clip)                              \
  X(close_path)                        \
  X(create)                            \
  X(curve_to)                          \
  X(destroy)                           \
  X(fill)                              \
  X(line_to)                           \
  X(move_to)                           \
  X(paint)                             \
  X(pdf_surface_create_for_stream)     \
  X(pdf_surface_set_metadata)          \
  X(ps_surface_create_for_stream)      \
  X(ps_surface_set_eps)                \
  X(rectangle)                         \
  X(restore)                           \
  X(save)                              \
  X(scale)                             \
  X(set_fill_rule)                     \
  X(set_source_rgb)                    \
  X(show_page)                         \
  X(status)                            \
  X(status_to_string)                  \
  X(surface_destroy)                   \
  X(surface_finish)                    \
  X(surface_status)

struct CairoLibrary {
#define CODICEBARRE_CAIRO_MEMBER(name) decltype(&::cairo_##name) name = nullptr;
  CODICEBARRE_CAIRO_FUNCTIONS(CODICEBARRE_CAIRO_MEMBER)
#undef CODICEBARRE_CAIRO_MEMBER
};

// The file the system's loader knows cairo by.
#ifdef _WIN32
inline constexpr const char* kCairoFileName = "libcairo-2.dll";
#elif defined(__APPLE__)
inline constexpr const char* kCairoFileName = "libcairo.2.dylib";
#else
inline constexpr const char* kCairoFileName = "libcairo.so.2";
#endif

// Opens the named file and takes every function from it. The error (Italian) names the file, and
// the function a too old cairo lacks.
Error LoadCairo(const std::string& fileName, CairoLibrary* library);

struct LoadedCairo {
  const CairoLibrary* library = nullptr;  // null: error says why
  Error error;
};

// The system's cairo, loaded by the first call for the whole process (from any thread).
LoadedCairo SystemCairo();

}  // namespace codicebarre
