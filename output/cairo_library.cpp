#include "output/cairo_library.h"

#include "platform/shared_library.h"

namespace codicebarre {

Error LoadCairo(const std::string& fileName, CairoLibrary* library) {
  *library = {};
  const platform::OpenedLibrary opened = platform::OpenLibrary(fileName);
  if (!opened.handle)
    return Error("PDF ed EPS richiedono la libreria cairo (" + fileName +
                     "), che non si è potuta caricare: installarla oppure scegliere SVG (" +
                     opened.error.message() + ")",
                 opened.error.code());
  CairoLibrary loaded;
#define CODICEBARRE_CAIRO_LOAD(name)                                                             \
  if (const platform::LibraryFunction f = platform::FindFunction(opened.handle, "cairo_" #name)) \
    loaded.name = reinterpret_cast<decltype(loaded.name)>(f);                                    \
  else                                                                                           \
    return Error("la libreria cairo (" + fileName +                                              \
                 ") non ha la funzione cairo_" #name                                             \
                 ": PDF ed EPS richiedono cairo 1.16 o successiva");
  CODICEBARRE_CAIRO_FUNCTIONS(CODICEBARRE_CAIRO_LOAD)
#undef CODICEBARRE_CAIRO_LOAD
  *library = loaded;
  return {};
}

LoadedCairo SystemCairo() {
  struct Once {
    CairoLibrary library;
    Error error;
  };
  // Loaded once; a failure is kept too, so a batch of a thousand PDF files asks the loader once.
  static const Once once = [] {
    Once o;
    o.error = LoadCairo(kCairoFileName, &o.library);
    return o;
  }();
  if (once.error) return {nullptr, once.error};
  return {&once.library, {}};
}

}  // namespace codicebarre
