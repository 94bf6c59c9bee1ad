// Libraries opened while running: a system library's function is found and called through the
// pointer handed back; a missing library or function is a plain refusal.
#include <gtest/gtest.h>

#include <string>

#include "platform/shared_library.h"

namespace codicebarre::platform {
namespace {

#ifdef _WIN32
constexpr const char* kPresent = "kernel32.dll";
constexpr const char* kLength = "lstrlenA";
using LengthFunction = int(__stdcall*)(const char*);
constexpr const char* kMissing = "codicebarre-assente.dll";
#else
constexpr const char* kPresent = "libc.so.6";
constexpr const char* kLength = "strlen";
using LengthFunction = std::size_t (*)(const char*);
constexpr const char* kMissing = "libcodicebarre-assente.so.0";
#endif

TEST(SharedLibrary, FunctionsOfASystemLibraryAreCalledAndWhatIsMissingIsRefused) {
  const OpenedLibrary library = OpenLibrary(kPresent);
  ASSERT_NE(library.handle, nullptr) << library.error.message();
  EXPECT_FALSE(library.error);
  const LibraryFunction length = FindFunction(library.handle, kLength);
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(static_cast<long long>(reinterpret_cast<LengthFunction>(length)("codice")), 6);
  EXPECT_EQ(FindFunction(library.handle, "codicebarre_assente"), nullptr);

  const OpenedLibrary missing = OpenLibrary(kMissing);
  EXPECT_EQ(missing.handle, nullptr);
  ASSERT_TRUE(missing.error);
  EXPECT_NE(missing.error.message().find(kMissing), std::string::npos) << missing.error.message();
}

}  // namespace
}  // namespace codicebarre::platform
