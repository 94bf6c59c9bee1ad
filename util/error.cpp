#include "util/error.h"

#include <cerrno>
#include <new>

#include "util/system_reason.h"

namespace codicebarre {
namespace {

// Made before main() runs, while memory is plentiful.
const Error kOutOfMemory(ErrorKind::Memory, std::string("memoria insufficiente"),
                         std::make_error_code(std::errc::not_enough_memory));

}  // namespace

int ExitStatus(ErrorKind kind) noexcept {
  return kind == ErrorKind::Usage ? 2 : 1;
}

ErrorKind Error::KindOf(std::error_code code) noexcept {
  if (!code) return ErrorKind::InputRefused;
  if (code == std::errc::no_space_on_device) return ErrorKind::DiskFull;
#ifdef EDQUOT
  if (code.category() == std::generic_category() && code.value() == EDQUOT)
    return ErrorKind::DiskFull;
#endif
  if (code == std::errc::not_enough_memory) return ErrorKind::Memory;
  return ErrorKind::Io;
}

Error Error::OutOfMemory() noexcept {
  return kOutOfMemory;
}

std::string UncaughtMessage(const std::exception_ptr& exception) {
  if (!exception) return "errore interno";
  try {
    std::rethrow_exception(exception);
  } catch (const std::bad_alloc&) {
    return "memoria insufficiente";
  } catch (const std::system_error& e) {
    return SystemReason(e.code());
  } catch (const std::exception& e) {
    return std::string("errore interno (") + e.what() + ")";
  } catch (...) {
  }
  return "errore interno";
}

const std::string& Error::Empty() noexcept {
  static const std::string empty;
  return empty;
}

}  // namespace codicebarre
