# Cross-compiling for 64-bit Windows with Debian's mingw-w64, posix threads variant (std::thread
# and std::mutex need it). Libraries come from the folder CODICEBARRE_MINGW_PREFIX (cache entry or
# environment), where scripts/windows.sh builds them; test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT CODICEBARRE_MINGW_PREFIX AND DEFINED ENV{CODICEBARRE_MINGW_PREFIX})
  set(CODICEBARRE_MINGW_PREFIX "$ENV{CODICEBARRE_MINGW_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CODICEBARRE_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${CODICEBARRE_MINGW_PREFIX} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Only static libraries exist in the prefix; never pick up an import library by accident.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# Test discovery and try_run go through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# One self-contained .exe: the C++ runtime, libgcc and winpthreads linked in, so nothing has to
# be found beside the program (or on Wine's path for the tests).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
