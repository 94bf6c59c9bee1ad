// What a queue's driver takes, from the PPDs Debian's drivers install (CUPS's Zebra and DYMO
// drivers, printer-driver-dymo, printer-driver-ptouch), written out by the drivers' own programs
// as CUPS writes a queue's PPD, and from a few made for the cases no installed driver has.
#include "platform/queue_driver.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/command.h"

namespace codicebarre::platform {
namespace {

std::string DriverPpd(const std::string& command) {
  const auto run = testing::RunCommand(command + " 2>/dev/null");
  return run && run->succeeded ? run->output : std::string();
}

TEST(QueueDriver, DebiansLabelDriversAreToldApartWithTheirResolutionAndRolls) {
  const struct {
    const char* title;
    std::string command;
    QueueDriverKind kind;
    double dpi;
    const char* roll;  // a page size the driver offers, and its size in millimetres
    double widthMm, heightMm;
  } cases[] = {
      {"Zebra ZPL di CUPS", "/usr/lib/cups/daemon/cups-driverd cat drv:///sample.drv/zebra.ppd",
       QueueDriverKind::Zpl, 203, nullptr, 0, 0},
      {"Zebra EPL2 di CUPS", "/usr/lib/cups/daemon/cups-driverd cat drv:///sample.drv/zebraep2.ppd",
       QueueDriverKind::Epl, 203, nullptr, 0, 0},
      {"DYMO di CUPS", "/usr/lib/cups/daemon/cups-driverd cat drv:///sample.drv/dymo.ppd",
       QueueDriverKind::Dymo, 300, nullptr, 0, 0},
      {"DYMO LabelWriter 450", "/usr/lib/cups/driver/dymo cat dymo:0/cups/model/lw450.ppd",
       QueueDriverKind::Dymo, 300, "w167h288", 166.56 * 25.4 / 72, 288 * 25.4 / 72},
      {"Brother QL-570",
       "/usr/lib/cups/driver/ptouch cat "
       "ptouch:0/ppd/ptouch-driver/Brother-QL-570-ptouch-ql.ppd",
       QueueDriverKind::Brother, 300, "62x29mm", 176 * 25.4 / 72, 82 * 25.4 / 72},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string ppd = DriverPpd(c.command);
    ASSERT_FALSE(ppd.empty()) << c.command
                              << ": scripts/install-deps.sh installa cups, printer-driver-dymo e "
                                 "printer-driver-ptouch";
    const QueueDriver d = ParsePpd(ppd);
    EXPECT_EQ(d.Kind, c.kind);
    EXPECT_TRUE(d.FromPpd);
    ASSERT_TRUE(d.Dpi);
    EXPECT_DOUBLE_EQ(*d.Dpi, c.dpi);
    if (!c.roll) continue;
    const DriverMedia* roll = MediaOfSize(d.Media, c.widthMm, c.heightMm);
    ASSERT_TRUE(roll);
    EXPECT_EQ(roll->Name, c.roll);
    EXPECT_GT(roll->ImageableRightMm, roll->ImageableLeftMm);
    EXPECT_GT(roll->ImageableTopMm, roll->ImageableBottomMm);
    EXPECT_LE(roll->ImageableRightMm, roll->WidthMm + 1e-9);
    // Upright only: the same roll turned is not the label.
    if (std::abs(c.widthMm - c.heightMm) > 1) {
      const DriverMedia* turned = MediaOfSize(d.Media, c.heightMm, c.widthMm);
      EXPECT_TRUE(!turned || turned->Name != c.roll);
    }
  }
}

TEST(QueueDriver, MakersPpdsAndWhatIsNoPpd) {
  const std::string head = "*PPD-Adobe: \"4.3\"\r\n";
  const struct {
    const char* title;
    std::string text;
    QueueDriverKind kind;
    bool fromPpd;
  } cases[] = {
      {"TSC", head + "*Manufacturer: \"TSC\"\n*ModelName: \"TSC TTP-244 Pro\"\n",
       QueueDriverKind::Tspl, true},
      {"Zebra del produttore",
       head + "*Manufacturer:\t\"Zebra\"\n*NickName: \"ZDesigner GK420d\"\n", QueueDriverKind::Zpl,
       true},
      {"Zebra EPL del produttore",
       head + "*Manufacturer: \"Zebra\"\n*ModelName: \"Zebra LP2844 EPL\"\n", QueueDriverKind::Epl,
       true},
      {"CPCL di CUPS: pagine",
       head + "*Manufacturer: \"Zebra\"\n*cupsModelNumber: 19\n"
              "*cupsFilter: \"application/vnd.cups-raster 50 rastertolabel\"\n",
       QueueDriverKind::Pages, true},
      {"cupsFilter2",
       head + "*cupsFilter2: \"application/vnd.cups-raster "
              "application/vnd.zebra-zpl 50 rastertolabel\"\n*cupsModelNumber: 18\n",
       QueueDriverKind::Zpl, true},
      {"una laser", head + "*Manufacturer: \"HP\"\n*DefaultResolution: 600dpi\n",
       QueueDriverKind::Pages, true},
      {"niente PPD", "*Manufacturer: \"TSC\"\n", QueueDriverKind::Pages, false},
      {"vuoto", "", QueueDriverKind::Pages, false},
      {"binario", std::string("\0\xff*:*\n*PPD-Adobe\n*:", 18), QueueDriverKind::Pages, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const QueueDriver d = ParsePpd(c.text);
    EXPECT_EQ(d.Kind, c.kind);
    EXPECT_EQ(d.FromPpd, c.fromPpd);
  }
  const QueueDriver laser = ParsePpd(head + "*DefaultResolution: 600x1200dpi\n");
  ASSERT_TRUE(laser.Dpi);
  EXPECT_DOUBLE_EQ(*laser.Dpi, 600);
}

}  // namespace
}  // namespace codicebarre::platform
