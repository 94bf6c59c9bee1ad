// --printer QUEUE through the real codicebarre-cli: the job goes to lp with an argument vector
// (no shell), raw and with the label's size as its media. An lp of the test's own, first on
// PATH, records its arguments and what it reads; the job it gets reads back with the decoder of
// tests/cli/label_jobs into the labels zxing-cpp reads. A queue lp refuses fails the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/cli/run_process.h"
#include "tests/support/command.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/decode.h"
#include "tests/support/scratch.h"
#include "tests/support/text_files.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using testing::RunShell;
using testing::ShellQuote;
using testing::Slurp;

TEST(PrinterQueue, TheJobGoesRawToLpWithTheLabelsMedia) {
  if (!testing::kHaveShell) GTEST_SKIP() << "lp is a CUPS command";
  const fs::path dir = testing::FreshTestFolder("printer-queue");
  fs::create_directories(dir / "bin");
  // Records each argument on a line and the job; refuses the queue "rifiuta" as lp does.
  std::ofstream(dir / "bin/lp")
      << "#!/bin/sh\n"
         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$LP_DIR/args\"\n"
         "cat > \"$LP_DIR/job\"\n"
         "case \" $* \" in *\" rifiuta \"*) echo 'lp: Error - The printer "
         "or class does not exist.' >&2; exit 1;; esac\n"
         "echo 'request id is etichette-1 (0 file(s))'\n";
  fs::permissions(dir / "bin/lp", fs::perms::owner_all);
  const std::string env = "PATH=" + ShellQuote((dir / "bin").string()) +
                          ":$PATH LP_DIR=" + ShellQuote(dir.string()) + " ";
  struct Case {
    std::string language, label, media;
  } cases[] = {{"zpl", "50x30", "media=Custom.50x30mm"},
               {"tspl", "99.1x38.1", "media=Custom.99.1x38.1mm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const testing::ProcessResult run =
        RunShell(env + "\"$CLI\" -f " + c.language + " --dpi 203 --label " + c.label +
                 " --printer etichette 5901234123457 4006381333931");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("mandato alla coda etichette"), std::string::npos) << run.err;
    EXPECT_EQ(Slurp(dir / "args"),
              "-d\netichette\n-o\nraw\n-t\ncodicebarre etichette\n-o\n" + c.media + "\n");
    const testing::ProcessResult read =
        RunShell("/usr/bin/python3 " +
                 ShellQuote((fs::path(CODICEBARRE_LABEL_JOBS_DIR) / "decode.py").string()) + " " +
                 c.language + " " + ShellQuote((dir / "job").string()) + " " +
                 ShellQuote((dir / "label").string()));
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_NE(read.out.find("label 1 "), std::string::npos) << read.out;
  }
  // A queue lp refuses: the run fails and says so in Italian after lp's own words.
  const testing::ProcessResult refused =
      RunShell(env + "\"$CLI\" -f zpl --dpi 203 --label 50x30 --printer rifiuta 5901234123457");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("--printer rifiuta: lp non ha accettato il lavoro"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("niente stampato"), std::string::npos) << refused.err;
  // lp's own reason is in the message.
  EXPECT_NE(refused.err.find("lavoro: lp: Error - The printer or class does not exist."),
            std::string::npos)
      << refused.err;
  // No lp at all.
  const testing::ProcessResult missing = RunShell(
      "PATH=/nonexistent \"$CLI\" -f zpl --dpi 203 --label 50x30 --printer etichette "
      "5901234123457");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("lp non trovato"), std::string::npos) << missing.err;
}

// A real CUPS daemon of the test's own: a queue with CUPS's own Zebra ZPL driver and a raw queue
// for TSPL, each writing what reaches its device into a file; the job --printer sends (raw,
// bypassing the driver) arrives there whole and reads back as the labels.
TEST(PrinterQueue, ARealCupsQueueReceivesTheJobWhole) {
  if (!testing::kHaveShell) GTEST_SKIP() << "CUPS is a Linux service";
  if (geteuid() != 0) GTEST_SKIP() << "la prova avvia un cupsd proprio: va eseguita come root";
  if (!fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/sbin/lpadmin"))
    GTEST_SKIP() << "manca CUPS: scripts/install-deps.sh installa cups";
  if (!testing::RunCommand("unshare --mount --propagation private true 2>&1")
           .value_or(testing::CommandRun{})
           .succeeded)
    GTEST_SKIP() << "nessuno spazio dei mount proprio (unshare --mount negato)";
  const fs::path dir = fs::path("/tmp") / ("cb-cups-raw-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  testing::CupsDaemon cups(dir, true);
  ASSERT_EQ(cups.Start(), "") << cups.Log();
  const struct {
    const char* queue;
    const char* model;
    const char* language;
  } queues[] = {{"zebra", " -m drv:///sample.drv/zebra.ppd", "zpl"}, {"tsc", "", "tspl"}};
  for (const auto& q : queues) {
    std::string said;
    bool added = false;
    for (int i = 0; i < 50 && !added; ++i) {
      added = cups.Client(
          std::string("lpadmin -p ") + q.queue + " -E -v capture:" + q.queue + ".prn" + q.model,
          &said);
      if (!added) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(added) << said << cups.Log();
  }
  for (const auto& q : queues) {
    SCOPED_TRACE(q.queue);
    const testing::ProcessResult run = RunShell(cups.Env() + "\"$CLI\" -f " + q.language +
                                                " --dpi 203 --label 50x30 --copies 2 --printer " +
                                                q.queue + " 5901234123457 4006381333931");
    ASSERT_EQ(run.status, 0) << run.err << cups.Log();
    const fs::path device = cups.Out() / (std::string(q.queue) + ".prn");
    std::string jobs = "?";
    for (int i = 0; i < 100 && !(jobs.empty() && fs::exists(device)); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      cups.Client("lpstat -o", &jobs);
    }
    ASSERT_TRUE(fs::exists(device)) << cups.Log();
    const testing::ProcessResult read =
        RunShell("/usr/bin/python3 " +
                 ShellQuote((fs::path(CODICEBARRE_LABEL_JOBS_DIR) / "decode.py").string()) + " " +
                 q.language + " " + ShellQuote(device.string()) + " " +
                 ShellQuote((dir / "label").string()));
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_NE(read.out.find("label 0 400 240 2"), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("label 1 400 240 2"), std::string::npos) << read.out;
  }
}

}  // namespace
}  // namespace codicebarre
