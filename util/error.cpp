#include "util/error.h"

namespace codicebarre {
namespace {

// Made before main() runs, while memory is plentiful.
const Error kOutOfMemory(std::string("memoria insufficiente"),
                         std::make_error_code(std::errc::not_enough_memory));

}  // namespace

Error Error::OutOfMemory() noexcept {
  return kOutOfMemory;
}

const std::string& Error::Empty() noexcept {
  static const std::string empty;
  return empty;
}

}  // namespace codicebarre
