#include "util/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

namespace codicebarre {
namespace {

TEST(Error, TheSystemsReasonGivesTheKindAndTheKindTheExitStatus) {
  struct Case {
    Error error;
    ErrorKind kind;
    int status;
  };
  const Case cases[] = {
      {Error("Non è un codice EAN: contiene «A»"), ErrorKind::InputRefused, 1},
      {Error("x", std::make_error_code(std::errc::permission_denied)), ErrorKind::Io, 1},
      {Error("x", std::make_error_code(std::errc::no_such_file_or_directory)), ErrorKind::Io, 1},
      // A file-size limit fails that file; a full disk fails every later one.
      {Error("x", std::make_error_code(std::errc::file_too_large)), ErrorKind::Io, 1},
      {Error("x", std::make_error_code(std::errc::no_space_on_device)), ErrorKind::DiskFull, 1},
#ifdef EDQUOT
      {Error("x", {EDQUOT, std::generic_category()}), ErrorKind::DiskFull, 1},
#endif
      {Error("x", std::make_error_code(std::errc::not_enough_memory)), ErrorKind::Memory, 1},
      {Error::OutOfMemory(), ErrorKind::Memory, 1},
      {Error(ErrorKind::Usage, "opzione sconosciuta --x"), ErrorKind::Usage, 2},
      {Error(ErrorKind::Size, "Immagine troppo grande"), ErrorKind::Size, 1},
      {Error(ErrorKind::Internal, "errore interno"), ErrorKind::Internal, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.kind(), c.kind) << c.error.message();
    EXPECT_EQ(ExitStatus(c.error.kind()), c.status) << c.error.message();
  }
}

TEST(Error, ARewordedErrorKeepsItsKindAndReason) {
  const Error full("disco pieno", std::make_error_code(std::errc::no_space_on_device));
  const Error said = full.Reworded("impossibile scrivere a.bmp: disco pieno");
  EXPECT_EQ(said.message(), "impossibile scrivere a.bmp: disco pieno");
  EXPECT_EQ(said.kind(), ErrorKind::DiskFull);
  EXPECT_EQ(said.code(), std::errc::no_space_on_device);
  const Error usage = Error(ErrorKind::Size, "Immagine troppo grande").As(ErrorKind::Usage);
  EXPECT_EQ(usage.kind(), ErrorKind::Usage);
  EXPECT_EQ(usage.message(), "Immagine troppo grande");
}

}  // namespace
}  // namespace codicebarre
