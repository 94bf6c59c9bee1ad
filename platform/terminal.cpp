#include "platform/terminal.h"

#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace codicebarre::platform {

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
#else
  return ::isatty(::fileno(stream)) != 0;
#endif
}

bool IsClosed(std::FILE* stream) {
#ifdef _WIN32
  const int fd = _fileno(stream);
  return fd < 0 || _get_osfhandle(fd) == -1;
#else
  const int fd = ::fileno(stream);
  return fd < 0 || (::fcntl(fd, F_GETFD) == -1 && errno == EBADF);
#endif
}

void SetBinaryMode([[maybe_unused]] std::FILE* stream) {
#ifdef _WIN32
  _setmode(_fileno(stream), _O_BINARY);
#endif
}

#ifdef _WIN32
namespace {
HANDLE ConsoleOf(std::FILE* stream) {
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) ? h : nullptr;
}
}  // namespace

bool WriteText(std::FILE* stream, std::string_view utf8) {
  static const HANDLE out = ConsoleOf(stdout);
  static const HANDLE err = ConsoleOf(stderr);
  const HANDLE console = stream == stdout ? out : stream == stderr ? err : nullptr;
  if (!console || utf8.empty())
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
  std::fflush(stream);  // what printf left in the buffer comes first
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  DWORD written = 0;
  return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
         written == wide.size();
}
#else
bool WriteText(std::FILE* stream, std::string_view utf8) {
  return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}
#endif

}  // namespace codicebarre::platform
