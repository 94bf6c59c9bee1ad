// What kind of failure a run meets decides its exit status and how the message reads: one row
// a kind, through the real codicebarre-cli.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/run_process.h"
#include "tests/support/sanitized.h"
#include "tests/support/scratch.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;

using testing::kSanitized;

TEST(ErrorKinds, EachKindHasItsExitStatusAndItsWords) {
  const fs::path dir = testing::FreshTestFolder("error-kinds");
  const std::string out = (dir / "out").string();
  fs::create_directories(out);
  const std::string list = (dir / "list.txt").string();
  std::ofstream(list) << "5901234123457\n";
  const std::string missing = (dir / "missing.txt").string();
  const std::string mixed = (dir / "mixed.txt").string();
  std::ofstream(mixed) << "5901234123457\n12A\n";

  struct Case {
    const char* kind;
    std::vector<std::string> args;
    int status;
    std::string err;  // the whole of standard error
  };
  const std::vector<Case> cases = {
      {"usage: an unknown option",
       {"--bogus", "5901234123457"},
       2,
       "codicebarre-cli: opzione sconosciuta --bogus (--help per l'aiuto)\n"},
      {"usage: a height no picture can have",
       {"-q", "--out-dir", out, "--height", "40000", "5901234123457"},
       2,
       "codicebarre-cli: nessun codice ci sta, nemmeno un EAN-8: Immagine troppo grande: 434 x "
       "40012 pixel, 114,83 x 10586,51 mm a 96 dpi (massimo 32767 pixel per lato, 8669,60 mm): "
       "nessun file scritto\n"},
      {"usage: a column the list does not have",
       {"-q", "--out-dir", out, "--batch", list, "--columns", "1,3"},
       2,
       "codicebarre-cli: --columns 1,3: la prima riga dell'elenco (riga 1) ha una sola colonna, "
       "non 3: nessun file scritto (--help per l'aiuto)\n"},
      {"input refused: a code that is none",
       {"-q", "--out-dir", out, "12A"},
       1,
       "codicebarre-cli: «12A»: non è un codice EAN: contiene «A»: nessun file scritto\n"},
      // Program, place, value, reason: the one style of a message about a code.
      {"input refused: a row of a list",
       {"-q", "--dry-run", "--out-dir", out, "--batch", mixed},
       1,
       "codicebarre-cli: riga 2: «12A»: non è un codice EAN: contiene «A»\n"
       "prova: 1 disegno riuscito e nessun file scritto, 1 non riuscito, 1 codice non valido\n"},
      {"size: one code's picture too large at the resolution",
       {"-q", "--out-dir", out, "--layout", "gs1", "--dpi", "9000", "9771234567003"},
       1,
       "codicebarre-cli: «9771234567003»: immagine troppo grande: 13221 x 9193 pixel, 37,31 x "
       "25,94 mm a 9000 "
       "dpi (massimo 100000000 pixel in tutto)\n"},
      {"I/O: a list that is not there",
       {"-q", "--out-dir", out, "--batch", missing},
       1,
       "codicebarre-cli: impossibile leggere l'elenco " + missing +
           ": file o cartella inesistente\n"},
      {"I/O: a --used file that is not there",
       {"--new-gtins", "801234567", "--count", "2", "--used", missing},
       1,
       "codicebarre-cli: --used: non si apre il file «" + missing + "»\n"},
  };
  for (const Case& c : cases) {
    const testing::ProcessResult r = testing::RunCli(c.args);
    EXPECT_EQ(r.status, c.status) << c.kind << "\n" << r.err;
    EXPECT_EQ(r.err, c.err) << c.kind;
  }
  EXPECT_TRUE(fs::is_empty(out));

  if (testing::kHaveShell) {
    // A full disk under the picture on standard output.
    testing::ProcessResult r = testing::RunShell("\"$CLI\" -q --output - 21000249 > /dev/full");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "codicebarre-cli: impossibile scrivere sullo standard output: disco pieno\n");
    if (!kSanitized) {
      // Memory the system will not give for a picture that is within the program's sizes.
      r = testing::RunShell("ulimit -v 150000; \"$CLI\" -q --layout gs1 --dpi 8000 -o " +
                            testing::ShellQuote((dir / "x.bmp").string()) + " 9771234567003");
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_EQ(r.err, "codicebarre-cli: «9771234567003»: memoria insufficiente\n");
      EXPECT_FALSE(fs::exists(dir / "x.bmp"));
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace codicebarre
