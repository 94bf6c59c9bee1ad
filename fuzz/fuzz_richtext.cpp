// The information document reader on arbitrary bytes.
#include <QGuiApplication>

#include "fuzz/check.h"
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Fonts and layout need a GUI application; no display is needed for either.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  codicebarre::fuzz::Check(codicebarre::fuzz::RichTextEntry({data, size}));
  return 0;
}
