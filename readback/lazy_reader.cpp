// The command-line tool's reader: the reader module, opened at the first question asked of it.
#include <cstring>
#include <string>

#include "platform/shared_library.h"
#include "readback/reader.h"
#include "readback/reader_module.h"

namespace codicebarre::readback {
namespace {

struct Opened {
  CodicebarreReadFunction read = nullptr;
  CodicebarreReadGs1Function readGs1 = nullptr;
  std::string why;  // when read is null
};

const Opened& Module() {
  // Opened once, by whichever thread asks first; never closed.
  static const Opened opened = [] {
    const platform::OpenedLibrary module =
        platform::OpenLibraryBesideProgram(CODICEBARRE_READER_MODULE);
    if (!module.handle) return Opened{nullptr, nullptr, module.error.message()};
    const auto read = reinterpret_cast<CodicebarreReadFunction>(
        platform::FindFunction(module.handle, CODICEBARRE_READER_FUNCTION));
    if (!read)
      return Opened{nullptr, nullptr,
                    std::string(CODICEBARRE_READER_MODULE) + " di un'altra versione"};
    const auto readGs1 = reinterpret_cast<CodicebarreReadGs1Function>(
        platform::FindFunction(module.handle, CODICEBARRE_READER_GS1_FUNCTION));
    return Opened{read, readGs1, {}};
  }();
  return opened;
}

}  // namespace

bool ReaderAvailable() {
  return Module().read != nullptr;
}

std::string WhyNoReader() {
  if (ReaderAvailable()) return {};
  return "il lettore dei disegni non si carica (" + Module().why + ")";
}

std::optional<SymbolRead> ReadEanUpc(const GreyView& picture, Symbology expected, bool addOn) {
  const CodicebarreReadFunction read = Module().read;
  if (!read || !picture.Data || picture.Width <= 0 || picture.Height <= 0) return std::nullopt;
  const CodicebarreReadRequest request{
      picture.Data, picture.Width, picture.Height, picture.RowStride, static_cast<int>(expected),
      addOn ? 1 : 0};
  CodicebarreReadResult result{};
  if (read(&request, &result) != 1) return std::nullopt;
  SymbolRead symbol;
  symbol.Number.assign(result.number, strnlen(result.number, sizeof result.number));
  symbol.AddOn.assign(result.add_on, strnlen(result.add_on, sizeof result.add_on));
  symbol.Kind = static_cast<Symbology>(result.kind);
  symbol.Row = result.row;
  return symbol;
}

std::optional<std::string> ReadGs1Symbol(const GreyView& picture, Symbology kind) {
  const CodicebarreReadGs1Function read = Module().readGs1;
  if (!read || !picture.Data || picture.Width <= 0 || picture.Height <= 0) return std::nullopt;
  const CodicebarreReadRequest request{picture.Data,      picture.Width,          picture.Height,
                                       picture.RowStride, static_cast<int>(kind), 0};
  // A GS1-128 holds 48 characters, a Digital Link address a few hundred.
  char content[4096];
  const int n = read(&request, content, static_cast<int>(sizeof content));
  if (n < 0) return std::nullopt;
  return std::string(content, static_cast<std::size_t>(n));
}

}  // namespace codicebarre::readback
