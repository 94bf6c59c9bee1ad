#include "platform/queue_driver.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#ifndef _WIN32
#include <unistd.h>

#include "platform/shared_library.h"
#endif

namespace codicebarre::platform {
namespace {

constexpr double kMmPerPoint = 25.4 / 72;

std::string Lower(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A main keyword's value without its quotes: "DYMO" for *Manufacturer: "DYMO".
std::string Unquoted(std::string_view value) {
  value = Trimmed(value);
  if (value.size() >= 2 && value.front() == '"') {
    value.remove_prefix(1);
    if (const std::size_t end = value.find('"'); end != std::string_view::npos)
      value = value.substr(0, end);
  }
  return std::string(value);
}

// Numbers written as PPDs write them (a point whatever the locale), in order.
std::vector<double> Numbers(std::string_view text) {
  std::vector<double> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-')) {
      ++i;
      continue;
    }
    double whole = 0, scale = 0;
    bool negative = false, digits = false;
    if (text[i] == '-') {
      negative = true;
      ++i;
    }
    for (; i < text.size(); ++i) {
      const char d = text[i];
      if (d == '.' && scale == 0) {
        scale = 1;
      } else if (std::isdigit(static_cast<unsigned char>(d))) {
        digits = true;
        if (scale == 0) {
          whole = whole * 10 + (d - '0');
        } else {
          scale /= 10;
          whole += (d - '0') * scale;
        }
      } else {
        break;
      }
    }
    if (digits) out.push_back(negative ? -whole : whole);
  }
  return out;
}

struct PpdLine {
  std::string_view keyword;  // without the "*"
  std::string_view option;   // the option keyword, before any "/"
  std::string_view text;     // the option's translation, after "/"
  std::string_view value;    // after the ":"
};

std::optional<PpdLine> SplitLine(std::string_view line) {
  if (line.size() < 2 || line[0] != '*' || line[1] == '%') return std::nullopt;
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  PpdLine l;
  std::string_view head = line.substr(1, colon - 1);
  l.value = line.substr(colon + 1);
  const std::size_t space = head.find_first_of(" \t");
  l.keyword = head.substr(0, space);
  if (space != std::string_view::npos) {
    std::string_view option = Trimmed(head.substr(space + 1));
    const std::size_t slash = option.find('/');
    l.option = option.substr(0, slash);
    if (slash != std::string_view::npos) l.text = option.substr(slash + 1);
  }
  return l;
}

}  // namespace

QueueDriver ParsePpd(std::string_view ppd) {
  QueueDriver d;
  std::string manufacturer, modelName, nickName;
  std::vector<std::string> filters;
  std::optional<int> modelNumber;
  std::vector<double> foomaticResolutions;  // Foomatic's PPDs name theirs only so
  bool isPpd = false;
  std::size_t at = 0;
  while (at < ppd.size()) {
    std::size_t end = ppd.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = ppd.size();
    const std::string_view line = ppd.substr(at, end - at);
    at = end + 1;
    const std::optional<PpdLine> l = SplitLine(line);
    if (!l) continue;
    if (l->keyword == "PPD-Adobe") isPpd = true;
    if (l->keyword == "Manufacturer") manufacturer = Unquoted(l->value);
    if (l->keyword == "ModelName") modelName = Unquoted(l->value);
    if (l->keyword == "NickName") nickName = Unquoted(l->value);
    if (l->keyword == "cupsFilter" || l->keyword == "cupsFilter2")
      filters.push_back(Lower(Unquoted(l->value)));
    if (l->keyword == "cupsModelNumber") {
      const std::vector<double> n = Numbers(l->value);
      if (!n.empty()) modelNumber = static_cast<int>(n.front());
    }
    if (l->keyword == "DefaultResolution") {
      const std::vector<double> n = Numbers(l->value);
      if (!n.empty() && n.front() > 0 && n.front() <= 10000) d.Dpi = n.front();
    }
    if (l->keyword == "FoomaticRIPOptionSetting" && l->option.starts_with("Resolution=")) {
      const std::vector<double> n = Numbers(l->option);
      if (!n.empty() && n.front() > 0 && n.front() <= 10000)
        foomaticResolutions.push_back(n.front());
    }
    if ((l->keyword == "PaperDimension" || l->keyword == "ImageableArea") && !l->option.empty()) {
      DriverMedia* media = nullptr;
      for (DriverMedia& m : d.Media)
        if (m.Name == l->option) media = &m;
      if (!media) {
        d.Media.push_back(DriverMedia{});
        media = &d.Media.back();
        media->Name = std::string(l->option);
        media->Text = std::string(Trimmed(l->text));
      }
      const std::vector<double> n = Numbers(Unquoted(l->value));
      if (l->keyword == "PaperDimension" && n.size() == 2) {
        media->WidthMm = n[0] * kMmPerPoint;
        media->HeightMm = n[1] * kMmPerPoint;
      }
      if (l->keyword == "ImageableArea" && n.size() == 4) {
        media->ImageableLeftMm = n[0] * kMmPerPoint;
        media->ImageableBottomMm = n[1] * kMmPerPoint;
        media->ImageableRightMm = n[2] * kMmPerPoint;
        media->ImageableTopMm = n[3] * kMmPerPoint;
      }
    }
  }
  // Sizes without a paper dimension are no use to anyone.
  std::erase_if(d.Media, [](const DriverMedia& m) { return !(m.WidthMm > 0 && m.HeightMm > 0); });
  if (!d.Dpi && foomaticResolutions.size() == 1) d.Dpi = foomaticResolutions.front();
  d.Model = !nickName.empty() ? nickName : modelName;
  if (!isPpd) {
    d.Media.clear();
    return d;
  }
  d.FromPpd = true;
  auto filterNamed = [&filters](const char* program) {
    for (const std::string& f : filters)
      if (f.find(program) != std::string::npos) return true;
    return false;
  };
  const std::string maker = Lower(manufacturer);
  const std::string model = Lower(modelName + " " + nickName);
  if (filterNamed("raster2dymo") || (filterNamed("rastertolabel") && maker == "dymo")) {
    d.Kind = QueueDriverKind::Dymo;
  } else if (filterNamed("rastertoptch") ||
             (maker == "brother" && model.find("ptouch") != std::string::npos)) {
    d.Kind = QueueDriverKind::Brother;
  } else if (filterNamed("rastertolabel")) {
    // CUPS's label driver tells its models apart by number (its label.drv): 16 and 17 Zebra EPL
    // line and page mode, 18 Zebra ZPL; CPCL (19) and Intellitech (32) are languages we do not
    // write, so their pages go through the driver.
    if (modelNumber == 16 || modelNumber == 17) d.Kind = QueueDriverKind::Epl;
    if (modelNumber == 18) d.Kind = QueueDriverKind::Zpl;
  } else if (maker == "zebra" || maker.starts_with("zebra ")) {
    d.Kind = model.find("epl") != std::string::npos    ? QueueDriverKind::Epl
             : model.find("cpcl") != std::string::npos ? QueueDriverKind::Pages
                                                       : QueueDriverKind::Zpl;
  } else if (maker == "tsc" || maker.starts_with("tsc ")) {
    d.Kind = QueueDriverKind::Tspl;
  }
  return d;
}

const DriverMedia* MediaOfSize(const std::vector<DriverMedia>& media, double widthMm,
                               double heightMm) {
  const DriverMedia* best = nullptr;
  double nearest = 0.5;
  for (const DriverMedia& m : media) {
    const double off = std::max(std::fabs(m.WidthMm - widthMm), std::fabs(m.HeightMm - heightMm));
    if (off < nearest || (!best && off <= nearest)) {
      nearest = off;
      best = &m;
    }
  }
  return best;
}

#ifdef _WIN32

std::optional<std::string> QueuePpd(const std::string&, bool* known) {
  *known = false;
  return std::nullopt;
}

#else

namespace {

std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), {});
  if (text.size() > (16u << 20)) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> QueuePpd(const std::string& queue, bool* known) {
  *known = false;
  if (queue.empty() || queue.find('/') != std::string::npos) return std::nullopt;
  // libcups asks the scheduler (any user may); its answer is a temporary file of the PPD, or
  // nothing for a queue without one.
  using GetPpd = const char* (*)(const char*);
  using LastError = int (*)();
  struct Cups {
    GetPpd getPpd = nullptr;
    LastError lastError = nullptr;
  };
  static const Cups cups = [] {
    Cups c;
    const OpenedLibrary library = OpenSystemLibrary("libcups.so.2");
    if (!library.handle) return c;
    c.getPpd = reinterpret_cast<GetPpd>(FindFunction(library.handle, "cupsGetPPD"));
    c.lastError = reinterpret_cast<LastError>(FindFunction(library.handle, "cupsLastError"));
    return c;
  }();
  if (cups.getPpd && cups.lastError) {
    const char* file = cups.getPpd(queue.c_str());
    if (!file) {
      // IPP's client-error-not-found: the scheduler has the queue and no PPD for it (a raw
      // queue); any other failure (no scheduler) tells nothing.
      *known = cups.lastError() == 0x0406;
      return std::nullopt;
    }
    *known = true;
    const std::string path = file;
    std::optional<std::string> text = ReadWhole(path);
    unlink(path.c_str());
    return text;
  }
  // Without libcups, the scheduler's own copy (readable by root and the lp group).
  const char* root = std::getenv("CUPS_SERVERROOT");
  const std::string folder = std::string(root && *root ? root : "/etc/cups") + "/ppd";
  const std::string path = folder + "/" + queue + ".ppd";
  std::optional<std::string> text = ReadWhole(path);
  // No file in the scheduler's folder: a raw queue; one that cannot be read, or no folder, tells
  // nothing.
  *known = text || (access(folder.c_str(), F_OK) == 0 && access(path.c_str(), F_OK) != 0);
  return text;
}

#endif

QueueDriver QueueDriverOf(const std::string& queue) {
  bool known = false;
  const std::optional<std::string> ppd = QueuePpd(queue, &known);
  if (ppd) return ParsePpd(*ppd);
  QueueDriver d;
  if (known) d.Kind = QueueDriverKind::Raw;
  return d;
}

}  // namespace codicebarre::platform
