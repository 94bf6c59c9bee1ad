#include "output/label_job.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "output/epl.h"
#include "output/tspl.h"
#include "output/zpl.h"

namespace codicebarre {

std::string_view LabelLanguageName(LabelLanguage language) {
  switch (language) {
    case LabelLanguage::Tspl:
      return "tspl";
    case LabelLanguage::Epl:
      return "epl";
    case LabelLanguage::Zpl:
      break;
  }
  return "zpl";
}

std::optional<LabelLanguage> LabelLanguageFromName(std::string_view name) {
  for (LabelLanguage l : {LabelLanguage::Zpl, LabelLanguage::Tspl, LabelLanguage::Epl}) {
    const std::string_view n = LabelLanguageName(l);
    if (name.size() == n.size() && std::equal(name.begin(), name.end(), n.begin(),
                                              [](char a, char b) { return (a | 0x20) == b; }))
      return l;
  }
  return std::nullopt;
}

int MostDarkness(LabelLanguage language) {
  return language == LabelLanguage::Zpl ? 30 : 15;
}

int MostSpeed(LabelLanguage language) {
  switch (language) {
    case LabelLanguage::Tspl:
      return 18;
    case LabelLanguage::Epl:
      return 6;
    case LabelLanguage::Zpl:
      break;
  }
  return 14;
}

LabelJobWriter::LabelJobWriter(LabelJobSettings settings, LabelJobWrite write)
    : settings_(settings), write_(std::move(write)) {}

bool LabelJobWriter::Label(const PictureBands& label) {
  if (!started_) {
    started_ = true;
    std::string start;
    switch (settings_.Language) {
      case LabelLanguage::Zpl:
        start = ZplJobStart(settings_);
        break;
      case LabelLanguage::Tspl:
        start = TsplJobStart(settings_, label.Width, label.Height);
        break;
      case LabelLanguage::Epl:
        start = EplJobStart(settings_, label.Width, label.Height);
        break;
    }
    if (!start.empty() && !write_(start)) return false;
  }
  switch (settings_.Language) {
    case LabelLanguage::Tspl:
      return WriteTsplLabel(label, write_, settings_);
    case LabelLanguage::Epl:
      return WriteEplLabel(label, write_, settings_);
    case LabelLanguage::Zpl:
      break;
  }
  return WriteZplLabel(label, write_, settings_);
}

bool LabelJobWriter::Finish() {
  return true;
}

void PackBandRows(const gfx::Bitmap& band, std::int32_t rows, std::size_t rowBytes, bool inkIsOne,
                  std::uint8_t* out) {
  const int width = band.Width();
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::uint8_t* row = band.Row(y);
    std::uint8_t* packed = out + static_cast<std::size_t>(y) * rowBytes;
    // A row the same as the one above it (a symbol's bars run down many rows) packs the same.
    if (y > 0 && std::memcmp(row, band.Row(y - 1), static_cast<std::size_t>(width) * 3) == 0) {
      std::memcpy(packed, packed - rowBytes, rowBytes);
      continue;
    }
    for (std::size_t b = 0; b < rowBytes; ++b) {
      unsigned ink = 0;
      const int first = static_cast<int>(b * 8);
      const int last = std::min(width, first + 8);
      if (last - first == 8) {
        // Eight dots all white or all black, as nearly every eight are: 24 bytes at once.
        std::uint64_t words[3];
        std::memcpy(words, row + static_cast<std::size_t>(first) * 3, sizeof words);
        if ((words[0] & words[1] & words[2]) == ~std::uint64_t{0}) {
          packed[b] = inkIsOne ? 0 : 0xFF;
          continue;
        }
        if ((words[0] | words[1] | words[2]) == 0) {
          packed[b] = inkIsOne ? 0xFF : 0;
          continue;
        }
      }
      for (int x = first; x < last; ++x) {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        // A grey dot (the bars' black, the paper's white) is its own luma.
        const bool dark = p[0] == p[1] && p[1] == p[2] ? p[0] < 128 : gfx::IsInk(p[0], p[1], p[2]);
        ink |= static_cast<unsigned>(dark) << (7 - (x - first));
      }
      packed[b] = static_cast<std::uint8_t>(inkIsOne ? ink : ~ink);
    }
  }
}

bool ForEachBandOfRows(const PictureBands& label, std::size_t rowBytes, bool inkIsOne,
                       const PackedRows& rows) {
  const std::int32_t bandRows = std::min(label.Height, BandRows(label.Width));
  // Kept from one label to the next, as a job's labels are all one size: no label's band is
  // allocated again.
  thread_local std::vector<std::uint8_t> packed;
  thread_local gfx::MonoBitmap monoBand;
  packed.resize(rowBytes * static_cast<std::size_t>(bandRows));
  if (!label.PaintMono) {
    gfx::Bitmap band(label.Width, bandRows);
    for (std::int32_t top = 0; top < label.Height; top += bandRows) {
      label.Paint(top, band);
      const std::int32_t count = std::min(bandRows, label.Height - top);
      PackBandRows(band, count, rowBytes, inkIsOne, packed.data());
      if (!rows(packed.data(), count)) return false;
    }
    return true;
  }
  // The two-colour band's rows are already packed, a set bit white and the bits after the last
  // dot clear: turned over for ink as 1, and the bits after the last dot made paper.
  if (monoBand.Width() != label.Width || monoBand.Height() != bandRows)
    monoBand = gfx::MonoBitmap(label.Width, bandRows);
  gfx::MonoBitmap& band = monoBand;
  const std::size_t stride = band.Stride();
  const int rest = label.Width % 8;
  const auto dots = static_cast<std::uint8_t>(rest ? 0xFFu << (8 - rest) : 0xFFu);
  for (std::int32_t top = 0; top < label.Height; top += bandRows) {
    label.PaintMono(top, band);
    const std::int32_t count = std::min(bandRows, label.Height - top);
    for (std::int32_t y = 0; y < count; ++y) {
      const std::uint8_t* from = band.Row(y);
      std::uint8_t* to = packed.data() + static_cast<std::size_t>(y) * rowBytes;
      const std::size_t n = std::min(stride, rowBytes);
      if (inkIsOne) {
        std::size_t b = 0;
        for (; b + 8 <= n; b += 8) {
          std::uint64_t word;
          std::memcpy(&word, from + b, 8);
          word = ~word;
          std::memcpy(to + b, &word, 8);
        }
        for (; b < n; ++b) to[b] = static_cast<std::uint8_t>(~from[b]);
        if (n == stride) to[n - 1] &= dots;
        std::fill(to + n, to + rowBytes, std::uint8_t{0});
      } else {
        std::memcpy(to, from, n);
        if (n == stride) to[n - 1] |= static_cast<std::uint8_t>(~dots);
        std::fill(to + n, to + rowBytes, std::uint8_t{0xFF});
      }
    }
    if (!rows(packed.data(), count)) return false;
  }
  return true;
}

bool WriteBinaryRows(const PictureBands& label, std::size_t rowBytes, bool inkIsOne,
                     const LabelJobWrite& write) {
  return ForEachBandOfRows(
      label, rowBytes, inkIsOne, [&](const std::uint8_t* packed, std::int32_t rows) {
        return write(std::string_view(reinterpret_cast<const char*>(packed),
                                      rowBytes * static_cast<std::size_t>(rows)));
      });
}

std::uint16_t Crc16Xmodem(std::string_view text, std::uint16_t crc) {
  // The table of the polynomial's remainders of each byte, and of each byte followed by one to
  // seven zero bytes, so that eight bytes go at a time (slicing by eight).
  static const auto tables = [] {
    std::array<std::array<std::uint16_t, 256>, 8> t{};
    for (unsigned i = 0; i < 256; ++i) {
      unsigned c = i << 8;
      for (int bit = 0; bit < 8; ++bit) c = c & 0x8000 ? (c << 1) ^ 0x1021 : c << 1;
      t[0][i] = static_cast<std::uint16_t>(c);
    }
    for (unsigned i = 0; i < 256; ++i)
      for (std::size_t k = 1; k < 8; ++k)
        t[k][i] = static_cast<std::uint16_t>((t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 8]);
    return t;
  }();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  for (; n >= 8; n -= 8, p += 8)
    crc = static_cast<std::uint16_t>(tables[7][(crc >> 8) ^ p[0]] ^ tables[6][(crc & 0xFF) ^ p[1]] ^
                                     tables[5][p[2]] ^ tables[4][p[3]] ^ tables[3][p[4]] ^
                                     tables[2][p[5]] ^ tables[1][p[6]] ^ tables[0][p[7]]);
  for (; n > 0; --n, ++p)
    crc = static_cast<std::uint16_t>((crc << 8) ^ tables[0][((crc >> 8) ^ *p) & 0xFF]);
  return crc;
}

}  // namespace codicebarre
