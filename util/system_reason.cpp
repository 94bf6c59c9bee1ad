#include "util/system_reason.h"

#include <array>
#include <cerrno>
#include <utility>

namespace codicebarre {
namespace {

struct Reason {
  std::errc condition;
  const char* text;
};

constexpr std::array kReasons{
    Reason{std::errc::no_such_file_or_directory, "file o cartella inesistente"},
    Reason{std::errc::permission_denied, "permesso negato"},
    Reason{std::errc::operation_not_permitted, "permesso negato"},
    Reason{std::errc::read_only_file_system, "file system di sola lettura"},
    Reason{std::errc::no_space_on_device, "disco pieno"},
    Reason{std::errc::file_too_large, "file troppo grande"},
    Reason{std::errc::filename_too_long, "nome troppo lungo"},
    Reason{std::errc::is_a_directory, "è una cartella"},
    Reason{std::errc::not_a_directory, "non è una cartella"},
    Reason{std::errc::too_many_files_open, "troppi file aperti"},
    Reason{std::errc::too_many_files_open_in_system, "troppi file aperti nel sistema"},
    Reason{std::errc::not_enough_memory, "memoria insufficiente"},
    Reason{std::errc::broken_pipe, "il programma che leggeva l'uscita l'ha chiusa"},
    Reason{std::errc::file_exists, "il file esiste già"},
    Reason{std::errc::directory_not_empty, "la cartella non è vuota"},
    Reason{std::errc::cross_device_link, "file su dischi diversi"},
    Reason{std::errc::io_error, "errore di lettura o scrittura sul dispositivo"},
    Reason{std::errc::bad_file_descriptor, "il file è chiuso"},
    Reason{std::errc::interrupted, "interrotto"},
};

}  // namespace

std::string SystemReason(std::error_code code) {
  if (!code) return "nessun errore";
  // Comparing with a std::errc goes through the category's equivalence, so Windows error codes
  // from std::filesystem find their entry as errno values do.
  for (const Reason& reason : kReasons) {
    if (code == reason.condition) return reason.text;
  }
#ifdef EDQUOT
  // No std::errc of its own.
  if (code.category() == std::generic_category() && code.value() == EDQUOT)
    return "quota del disco esaurita";
#endif
  return code.message();
}

std::string SystemReasonFromErrno(int errnoValue) {
  return SystemReason(std::error_code(errnoValue, std::generic_category()));
}

}  // namespace codicebarre
