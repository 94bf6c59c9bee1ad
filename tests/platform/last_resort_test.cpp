// The last resort: an exception that leaves a thread ends the process with status 1 and an
// Italian line, never an abort with a core file, and the temporaries go with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/interrupt.h"
#include "tests/support/scratch.h"
#include "util/error.h"

namespace codicebarre::platform {
namespace {

namespace fs = std::filesystem;

TEST(LastResort, AnExceptionLeavingAThreadEndsWithStatusOneAndRemovesTemporaries) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path dir = testing::FreshTestFolder("last-resort");
  EXPECT_EXIT(
      {
        ExitCleanlyOnUncaughtException("prova");
        std::unique_ptr<OutputFolder> folder;
        if (OutputFolder::Open(dir, &folder)) std::_Exit(3);
        StagedFile staged;
        if (folder->Stage(
                "a.png", [](std::FILE* f) { return std::fputs("x", f) >= 0; }, true, &staged))
          std::_Exit(4);
        std::thread([] {
          throw std::system_error(std::make_error_code(std::errc::no_space_on_device));
        }).join();
      },
      ::testing::ExitedWithCode(1), "^prova: disco pieno: lavoro interrotto\n$");
  // The staged file's temporary (and its lock) went with the process; nothing is left.
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(LastResort, EveryExceptionIsWordedInItalian) {
  struct Case {
    std::exception_ptr thrown;
    std::string said;
  };
  const Case cases[] = {
      {std::make_exception_ptr(
           std::system_error(std::make_error_code(std::errc::permission_denied))),
       "permesso negato"},
      {std::make_exception_ptr(std::bad_alloc()), "memoria insufficiente"},
      {std::make_exception_ptr(
           std::system_error(std::make_error_code(std::errc::no_space_on_device))),
       "disco pieno"},
      {std::make_exception_ptr(std::out_of_range("vector::_M_range_check")),
       "errore interno (vector::_M_range_check)"},
      {std::make_exception_ptr(42), "errore interno"},
      {nullptr, "errore interno"},
  };
  for (const Case& c : cases) EXPECT_EQ(UncaughtMessage(c.thrown), c.said);
}

}  // namespace
}  // namespace codicebarre::platform
