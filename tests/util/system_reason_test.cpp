#include "util/system_reason.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "util/error.h"

namespace codicebarre {
namespace {

TEST(SystemReason, ReasonsUsersMeetAreItalian) {
  struct Case {
    std::errc condition;
    const char* expected;
  };
  const Case cases[] = {
      {std::errc::no_such_file_or_directory, "file o cartella inesistente"},
      {std::errc::permission_denied, "permesso negato"},
      {std::errc::read_only_file_system, "file system di sola lettura"},
      {std::errc::no_space_on_device, "disco pieno"},
      {std::errc::file_too_large, "file troppo grande"},
      {std::errc::filename_too_long, "nome troppo lungo"},
      {std::errc::is_a_directory, "è una cartella"},
      {std::errc::not_a_directory, "non è una cartella"},
      {std::errc::too_many_files_open, "troppi file aperti"},
      {std::errc::not_enough_memory, "memoria insufficiente"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemReason(std::make_error_code(c.condition)), c.expected);
    EXPECT_EQ(SystemReasonFromErrno(static_cast<int>(c.condition)), c.expected);
  }
}

TEST(SystemReason, FilesystemErrorsOfTheSystemCategoryFindTheirEntry) {
  std::error_code ec;
  EXPECT_FALSE(
      std::filesystem::exists(std::filesystem::status("/nonexistent-folder-of-codicebarre/x", ec)));
  ASSERT_TRUE(ec);
  EXPECT_EQ(SystemReason(ec), "file o cartella inesistente");
}

TEST(SystemReason, OtherReasonsKeepTheSystemText) {
  const auto code = std::make_error_code(std::errc::protocol_error);
  EXPECT_EQ(SystemReason(code), code.message());
}

TEST(Error, IsEmptyOnSuccessAndCarriesMessageAndCode) {
  const Error ok;
  EXPECT_FALSE(ok);
  const Error failed("impossibile scrivere x.bmp: disco pieno",
                     std::make_error_code(std::errc::no_space_on_device));
  EXPECT_TRUE(failed);
  EXPECT_EQ(failed.message(), "impossibile scrivere x.bmp: disco pieno");
  EXPECT_EQ(failed.code(), std::errc::no_space_on_device);
  EXPECT_TRUE(Error("nome rifiutato"));  // a failure of our own has no system code
  EXPECT_FALSE(Error("nome rifiutato").code());
}

}  // namespace
}  // namespace codicebarre
