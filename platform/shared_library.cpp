#include "platform/shared_library.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include "util/system_reason.h"
#include "util/unicode.h"
#else
#include <dlfcn.h>
#endif

namespace codicebarre::platform {

#ifdef _WIN32

OpenedLibrary OpenLibrary(const std::string& fileName) {
  OpenedLibrary result;
  const std::u16string wide = FromUtf8(fileName);
  // The program's folder and the system folders only: the default search would also try the
  // current folder, where anybody's file of that name could be waiting.
  HMODULE module = LoadLibraryExW(reinterpret_cast<const wchar_t*>(wide.c_str()), nullptr,
                                  LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!module) {
    const std::error_code code(static_cast<int>(GetLastError()), std::system_category());
    result.error = Error(fileName + ": " + SystemReason(code), code);
    return result;
  }
  result.handle = module;
  return result;
}

LibraryFunction FindFunction(void* handle, const char* name) {
  // Any function pointer converts to and from void (*)(); the caller casts to the real type.
  return reinterpret_cast<LibraryFunction>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

#else

OpenedLibrary OpenLibrary(const std::string& fileName) {
  OpenedLibrary result;
  // A bare file name is looked up only in the loader's folders, never relative to the current
  // one. Every symbol bound now, so a library that lacks one fails here, not in the middle of a
  // file; kept local, so its names cannot stand in for anybody else's.
  result.handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!result.handle) {
    const char* reason = dlerror();
    result.error = Error(reason ? reason : fileName + ": impossibile caricare la libreria");
  }
  return result;
}

LibraryFunction FindFunction(void* handle, const char* name) {
  void* symbol = dlsym(handle, name);
  // dlsym hands functions back as object pointers; copying the bits is the conversion POSIX
  // guarantees.
  LibraryFunction function = nullptr;
  static_assert(sizeof function == sizeof symbol);
  std::memcpy(&function, &symbol, sizeof function);
  return function;
}

#endif

}  // namespace codicebarre::platform
