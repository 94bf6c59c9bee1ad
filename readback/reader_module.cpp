// The reader module's entry: ReadEanUpc (zxing_reader.cpp) behind plain C structures.
#include "readback/reader_module.h"

#include <cstring>
#include <string>

#include "readback/reader.h"

extern "C" __attribute__((visibility("default"))) int codicebarre_read_ean_upc_2(
    const CodicebarreReadRequest* request, CodicebarreReadResult* result) {
  using namespace codicebarre;
  try {
    const readback::GreyView view{request->data, request->width, request->height,
                                  request->row_stride};
    const std::optional<readback::SymbolRead> read =
        readback::ReadEanUpc(view, static_cast<Symbology>(request->expected), request->add_on == 1);
    if (!read || read->Number.size() >= sizeof result->number ||
        read->AddOn.size() >= sizeof result->add_on)
      return 0;
    std::memcpy(result->number, read->Number.c_str(), read->Number.size() + 1);
    std::memcpy(result->add_on, read->AddOn.c_str(), read->AddOn.size() + 1);
    result->kind = static_cast<int>(read->Kind);
    result->row = read->Row;
    return 1;
  } catch (...) {
    // No exception crosses into the tool's runtime; a read that failed inside reads as nothing.
    return 0;
  }
}

extern "C" __attribute__((visibility("default"))) int codicebarre_read_gs1_1(
    const CodicebarreReadRequest* request, char* content, int capacity) {
  using namespace codicebarre;
  try {
    const readback::GreyView view{request->data, request->width, request->height,
                                  request->row_stride};
    const std::optional<std::string> read =
        readback::ReadGs1Symbol(view, static_cast<Symbology>(request->expected));
    if (!read || read->size() > static_cast<std::size_t>(capacity)) return -1;
    std::memcpy(content, read->data(), read->size());
    return static_cast<int>(read->size());
  } catch (...) {
    return -1;
  }
}
