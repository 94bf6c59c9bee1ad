// The print window to label printers through a CUPS daemon of the test's own whose queues' devices
// are files (the capture backend of tests/support/cups_daemon.h): a raw queue told to take TSPL in
// the window, a DYMO LabelWriter 450 queue with printer-driver-dymo and a Brother QL-570 queue with
// printer-driver-ptouch. The window is driven through its widgets in a process of its own
// (print_probe); what each device receives is read back as the printer would (TSPL's BITMAP by
// tests/cli/label_jobs/decode.py, the DYMO and Brother raster lines by decode_driver.py) into
// pictures zxing-cpp reads, the module measured in the device's dots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "graphics/bitmap.h"
#include "tests/support/command.h"
#include "tests/support/cups_daemon.h"
#include "tests/support/decode.h"
#include "tests/support/text_files.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using testing::CupsDaemon;
using testing::ShellQuoted;

gfx::Bitmap ReadPbm(const fs::path& file) {
  const std::string bytes = testing::Slurp(file);
  std::istringstream in(bytes);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  in.get();
  gfx::Bitmap b(w, h);
  const auto at = static_cast<std::size_t>(in.tellg());
  const int rowBytes = (w + 7) / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(y * rowBytes + x / 8)]) &
          (0x80u >> (x % 8)))
        b.SetPixel(x, y, gfx::kBlack);
  return b;
}

// Across the symbol's bars (the row with the most dark runs), from the first bar to the last:
// the narrowest run (the module, in dots), how many bars, and how many runs, dark or light, are
// no whole number of modules (none when nothing was resampled on the way).
struct BarRow {
  int module = 0, bars = 0, offModule = 0;
};
BarRow AcrossTheBars(const gfx::Bitmap& b) {
  BarRow best;
  for (int y = 0; y < b.Height(); ++y) {
    std::vector<std::pair<bool, int>> runs;  // dark?, length
    for (int x = 0; x < b.Width();) {
      const bool dark = b.Pixel(x, y).r < 128;
      const int from = x;
      while (x < b.Width() && (b.Pixel(x, y).r < 128) == dark) ++x;
      runs.push_back({dark, x - from});
    }
    while (!runs.empty() && !runs.front().first) runs.erase(runs.begin());
    while (!runs.empty() && !runs.back().first) runs.pop_back();
    int bars = 0, least = 1 << 30;
    for (const auto& [dark, length] : runs) {
      bars += dark;
      least = std::min(least, length);
    }
    if (bars <= best.bars) continue;
    best = {least, bars, 0};
    for (const auto& run : runs) best.offModule += run.second % least != 0;
  }
  return best;
}

// The device file once the queue has nothing left to do (bounded).
bool WaitForDevice(const CupsDaemon& cups, const fs::path& device) {
  std::string jobs = "?";
  for (int i = 0; i < 300; ++i) {
    cups.Client("lpstat -o", &jobs);
    if (jobs.empty() && fs::exists(device) && fs::file_size(device) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(LabelQueue, TheWindowSendsTsplRawAndDrawsAtDymosAndBrothersDots) {
  if (geteuid() != 0) GTEST_SKIP() << "la prova avvia un cupsd proprio: va eseguita come root";
  for (const char* needed :
       {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/lib/cups/filter/raster2dymolw",
        "/usr/lib/cups/filter/rastertoptch"})
    ASSERT_TRUE(fs::exists(needed)) << needed
                                    << " manca: scripts/install-deps.sh installa cups, "
                                       "printer-driver-dymo e printer-driver-ptouch";
  if (!testing::RunCommand("unshare --mount --propagation private true 2>&1")
           .value_or(testing::CommandRun{})
           .succeeded)
    GTEST_SKIP() << "nessuno spazio dei mount proprio (unshare --mount negato)";
  const fs::path dir = fs::path("/tmp") / ("cb-cups-labels-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  CupsDaemon cups(dir, true);
  ASSERT_EQ(cups.Start(), "") << cups.Log();
  const struct Queue {
    const char* name;
    const char* model;     // lpadmin's -m: the driver's PPD; none: a raw queue
    const char* language;  // chosen in the window for a raw queue
    const char* head;      // and its head's resolution (nothing: as the window has it)
    const char* decoder;   // how the device's bytes are read
    const char* label;     // the roll label, millimetres
    int dpi;               // the device's dots per inch across
    int module;            // X in the device's dots
    const char* line;      // what the window says of the printer
  } queues[] = {
      {"tsc", nullptr, "tspl", nullptr, "tspl", "50x30", 203, 3,
       "stampante per etichette (ZPL/TSPL/EPL), TSPL a 203 dpi"},
      {"eltron", nullptr, "epl", "300", "epl", "50x30", 300, 4,
       "stampante per etichette (ZPL/TSPL/EPL), EPL a 300 dpi"},
      {"zebra", "drv:///sample.drv/zebra.ppd", nullptr, nullptr, "zpl", "50x30", 203, 3,
       "stampante per etichette (ZPL/TSPL/EPL), ZPL a 203 dpi"},
      {"dymo", "dymo:0/cups/model/lw450.ppd", nullptr, nullptr, "dymo", "57x32", 300, 4,
       "DYMO LabelWriter 450, 300 dpi, le etichette dei rotoli del driver"},
      {"brother", "ptouch:0/ppd/ptouch-driver/Brother-QL-570-ptouch-ql.ppd", nullptr, nullptr,
       "brother", "62x29", 300, 4, "300 dpi, le etichette dei rotoli del driver"},
  };
  for (const Queue& q : queues) {
    std::string said;
    bool added = false;
    for (int i = 0; i < 50 && !added; ++i) {
      added = cups.Client(std::string("lpadmin -p ") + q.name + " -E -v capture:" + q.name +
                              ".prn" + (q.model ? std::string(" -m ") + q.model : ""),
                          &said);
      if (!added) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(added) << q.name << ": " << said << cups.Log();
  }
  for (const Queue& q : queues) {
    SCOPED_TRACE(q.name);
    const fs::path settings = dir / (std::string("settings-") + q.name);
    const std::string probe =
        cups.Env() + "QT_QPA_PLATFORM=offscreen " +
        (q.language ? std::string("PRINT_PROBE_LANGUAGE=") + q.language + " " : "") +
        (q.head ? std::string("PRINT_PROBE_HEAD=") + q.head + " " : "") +
        ShellQuoted(CODICEBARRE_PRINT_PROBE) + " " + ShellQuoted(settings) + " " + q.name +
        " 5901234123457 " + q.label + " 1 1 0 0";
    const auto run = testing::RunCommand(probe + " 2>&1");
    ASSERT_TRUE(run && run->succeeded) << (run ? run->output : "") << cups.Log();
    EXPECT_NE(run->output.find(q.line), std::string::npos) << run->output;
    const fs::path device = cups.Out() / (std::string(q.name) + ".prn");
    ASSERT_TRUE(WaitForDevice(cups, device)) << cups.Log();
    const std::string decoder =
        std::string(q.decoder) == "tspl" || std::string(q.decoder) == "zpl" ||
                std::string(q.decoder) == "epl"
            ? (fs::path(CODICEBARRE_LABEL_JOBS_DIR) / "decode.py").string()
            : (fs::path(CODICEBARRE_PRINT_TESTS_DIR) / "decode_driver.py").string();
    const auto read =
        testing::RunCommand("/usr/bin/python3 " + ShellQuoted(decoder) + " " + q.decoder + " " +
                            ShellQuoted(device) + " " + ShellQuoted(dir / q.name) + " 2>&1");
    ASSERT_TRUE(read && read->succeeded) << (read ? read->output : "");
    ASSERT_NE(read->output.find("label 0 "), std::string::npos) << read->output;
    EXPECT_EQ(read->output.find("label 1 "), std::string::npos) << read->output;
    const gfx::Bitmap label = ReadPbm(dir / (std::string(q.name) + "-0.pbm"));
    if (testing::kHaveZxing) {
      EXPECT_EQ(testing::DecodeWithZxing(label).value_or(""), "5901234123457");
    }
    const BarRow bars = AcrossTheBars(label);
    EXPECT_EQ(bars.module, q.module);
    EXPECT_EQ(bars.bars, 30);  // EAN-13's
    EXPECT_EQ(bars.offModule, 0);
    // Nothing of the label is lost at the driver's margins: no ink on the picture's first
    // column, nor (Brother's rows are its whole printable length) on its last row.
    bool leftInk = false, bottomInk = false;
    for (int y = 0; y < label.Height(); ++y) leftInk |= label.Pixel(0, y).r < 128;
    for (int x = 0; x < label.Width(); ++x) bottomInk |= label.Pixel(x, label.Height() - 1).r < 128;
    EXPECT_FALSE(leftInk);
    if (std::string(q.decoder) == "brother") {
      EXPECT_FALSE(bottomInk);
    }
  }
  // The raw queue's language is kept with its offset: the next time the window opens on it,
  // TSPL again without being asked; a settings file that is no settings file, or names a
  // language there is none of, gives the raw queue's default (ZPL), and nothing breaks.
  const fs::path settings = dir / "settings-tsc";
  auto probe = [&](std::string* output) {
    const auto run = testing::RunCommand(
        cups.Env() + "QT_QPA_PLATFORM=offscreen " + ShellQuoted(CODICEBARRE_PRINT_PROBE) + " " +
        ShellQuoted(settings) + " tsc 5901234123457 50x30 1 1 0 0 2>&1");
    *output = run ? run->output : "";
    return run && run->succeeded;
  };
  std::string said;
  EXPECT_TRUE(probe(&said)) << said;
  EXPECT_NE(said.find("linguaggio=tspl"), std::string::npos) << said;
  const fs::path file = settings / "codicebarre" / "stampa.ini";
  ASSERT_TRUE(fs::exists(file));
  for (const std::string& broken :
       {std::string("\0\xff[[[\n=\n\x01\x02", 10),
        std::string("[scostamento]\ntsc\\linguaggio=cobol\ntsc\\dpi=abc\n")}) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << broken;
    EXPECT_TRUE(probe(&said)) << said;
    EXPECT_NE(said.find("linguaggio=zpl"), std::string::npos) << said;
    EXPECT_NE(said.find("ZPL a 203 dpi"), std::string::npos) << said;
  }
  // A queue that refuses jobs: the window says so with lp's own reason, and nothing is printed.
  ASSERT_TRUE(cups.Client("cupsreject tsc", &said)) << said;
  EXPECT_FALSE(probe(&said)) << said;
  EXPECT_NE(said.find("Stampa non riuscita: lp non ha accettato il lavoro: lp: "),
            std::string::npos)
      << said;
  // lp's words are in the system's language: the queue's name is in every one.
  const std::size_t refusal = said.find("Stampa non riuscita:");
  ASSERT_NE(refusal, std::string::npos) << said;
  EXPECT_NE(said.substr(refusal, said.find('\n', refusal) - refusal).find("tsc"), std::string::npos)
      << said;
  cups.Stop();
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace codicebarre
