#include "output/zpl.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/picture_size.h"

namespace codicebarre {

double ZplDotsPerMm(double dpi) {
  if (dpi == 203) return 8;
  if (dpi == 300) return 12;
  if (dpi == 600) return 24;
  return dpi / 25.4;
}

Error ZplSizeRefusal(long double width, long double height, double dpi) {
  if (width > kZplMaxDots || height > kZplMaxDots)
    return Error("Immagine troppo grande: " + SizeInWords(width, height, dpi) + " (massimo " +
                 std::to_string(kZplMaxDots) + " punti per lato in ZPL)");
  if (width < 1 || height < 1) return Error("Immagine vuota: " + SizeInWords(width, height, dpi));
  return {};
}

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The graphic field's data, fed a band of packed rows at a time.
class FieldEncoder {
 public:
  virtual ~FieldEncoder() = default;
  virtual bool Rows(const std::uint8_t* rows, std::size_t count, std::size_t rowBytes) = 0;
  virtual bool End() = 0;
};

class HexEncoder : public FieldEncoder {
 public:
  explicit HexEncoder(const LabelJobWrite& write) : write_(write) {}
  bool Rows(const std::uint8_t* rows, std::size_t count, std::size_t rowBytes) override {
    text_.resize(count * rowBytes * 2);
    char* out = text_.data();
    for (std::size_t i = 0; i < count * rowBytes; ++i) {
      *out++ = kHex[rows[i] >> 4];
      *out++ = kHex[rows[i] & 15];
    }
    return write_(text_);
  }
  bool End() override { return true; }

 private:
  const LabelJobWrite& write_;
  std::string text_;
};

// ZPL's ASCII compression ("Alternative Data Compression Scheme", ZPL II Programming Guide): a
// repeat count before a hex digit, G-Y for 1-19 and g-z for 20-400, summed when several stand
// together; "," fills the rest of the row with 0, "!" with F (whole bytes here), ":" repeats the
// previous row (never the first: ":" first would announce a Z64 field).
class RleEncoder : public FieldEncoder {
 public:
  explicit RleEncoder(const LabelJobWrite& write) : write_(write) {}
  bool Rows(const std::uint8_t* rows, std::size_t count, std::size_t rowBytes) override {
    text_.clear();
    nibbles_.resize(rowBytes * 2);
    for (std::size_t r = 0; r < count; ++r) {
      const std::uint8_t* row = rows + r * rowBytes;
      if (havePrevious_ && std::memcmp(row, previous_.data(), rowBytes) == 0) {
        text_ += ':';
        continue;
      }
      previous_.assign(row, row + rowBytes);
      havePrevious_ = true;
      for (std::size_t b = 0; b < rowBytes; ++b) {
        nibbles_[2 * b] = kHex[row[b] >> 4];
        nibbles_[2 * b + 1] = kHex[row[b] & 15];
      }
      // The row's tail of whole zero or FF bytes is one character.
      std::size_t end = rowBytes;
      while (end > 0 && row[end - 1] == row[rowBytes - 1] &&
             (row[rowBytes - 1] == 0 || row[rowBytes - 1] == 0xFF))
        --end;
      const char tail = end < rowBytes ? (row[rowBytes - 1] == 0 ? ',' : '!') : 0;
      for (std::size_t i = 0; i < end * 2;) {
        std::size_t j = i + 1;
        while (j < end * 2 && nibbles_[j] == nibbles_[i]) ++j;
        Run(nibbles_[i], j - i);
        i = j;
      }
      if (tail) text_ += tail;
    }
    return write_(text_);
  }
  bool End() override { return true; }

 private:
  void Run(char digit, std::size_t n) {
    while (n > 0) {
      const std::size_t take = std::min<std::size_t>(n, 419);
      n -= take;
      if (take <= 2) {
        text_.append(take, digit);
        continue;
      }
      if (take >= 20) text_ += static_cast<char>('g' + take / 20 - 1);
      if (take % 20) text_ += static_cast<char>('G' + take % 20 - 1);
      text_ += digit;
    }
  }
  const LabelJobWrite& write_;
  std::string text_;
  std::string nibbles_;
  std::vector<std::uint8_t> previous_;
  bool havePrevious_ = false;
};

// The zlib format's stream (RFC 1950, RFC 1951) of the field's rows, made a row at a time as a
// label's rows are: one block of deflate's fixed codes, whose copies are what a label's rows
// repeat: a row the same as the one above (a symbol's bars run down the label) or the part of it
// that is, and a byte the same as the one before (white paper, black bars). No search and no
// table: a label's rows cost little more than comparing each with the one above.
class RowDeflater {
 public:
  explicit RowDeflater(std::size_t rowBytes) : rowBytes_(rowBytes) {
    out_.reserve(4096);
    out_.push_back(0x78);  // deflate, a 32 KiB window
    out_.push_back(0x01);  // no dictionary, the fastest level; (0x78 << 8 | 0x01) % 31 == 0
    Bits(1, 1);            // the last block,
    Bits(1, 2);            // of the fixed codes
  }
  void Row(const std::uint8_t* row, const std::uint8_t* above) {
    if (above && std::memcmp(row, above, rowBytes_) == 0) {
      Copy(rowBytes_, rowBytes_);
      Checksum();
      return;
    }
    Sums(row);
    Checksum();
    std::size_t i = 0;
    while (i < rowBytes_) {
      // The longer of the two copies from here, within the row.
      const std::size_t same = above ? Same(row + i, above + i, rowBytes_ - i) : 0;
      std::size_t run = 0;
      if (written_ > 0) run = Run(row + i, rowBytes_ - i, i > 0 ? row[i - 1] : last_);
      if (same >= kLeastCopy && same >= run) {
        Copy(rowBytes_, same);
        i += same;
      } else if (run >= kLeastCopy) {
        Copy(1, run);
        i += run;
      } else {
        Literal(row[i++]);
      }
    }
    last_ = row[rowBytes_ - 1];
  }
  // The end of the block, the last bits padded to a byte, and the Adler-32 of the rows.
  void Finish() {
    Flush();
    Symbol(256);
    if (bitCount_ % 8) Bits(0, 8 - bitCount_ % 8);
    Drain();
    const std::uint32_t adler = (b_ << 16) | a_;
    for (int shift = 24; shift >= 0; shift -= 8)
      out_.push_back(static_cast<std::uint8_t>(adler >> shift));
  }
  // The bytes made since the last call (whole bytes; a few bits may wait for the next).
  std::vector<std::uint8_t>& Out() { return out_; }

 private:
  // Shorter copies than this cost as much as literals with the fixed codes.
  static constexpr std::size_t kLeastCopy = 4;
  static constexpr std::size_t kLongestCopy = 258;
  static constexpr std::uint32_t kAdlerBase = 65521;

  // How many bytes from a on are those from b on, eight at a time.
  static std::size_t Same(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a + k, 8);
      std::memcpy(&y, b + k, 8);
      if (x != y) return k + FirstDifferent(x ^ y);
    }
    while (k < n && a[k] == b[k]) ++k;
    return k;
  }
  // How many bytes from a on are byte.
  static std::size_t Run(const std::uint8_t* a, std::size_t n, std::uint8_t byte) {
    const std::uint64_t all = 0x0101010101010101ull * byte;
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
      std::uint64_t x;
      std::memcpy(&x, a + k, 8);
      if (x != all) return k + FirstDifferent(x ^ all);
    }
    while (k < n && a[k] == byte) ++k;
    return k;
  }
  // The first of eight bytes in memory order that differ, their difference not 0.
  static std::size_t FirstDifferent(std::uint64_t difference) {
    if constexpr (std::endian::native == std::endian::little)
      return static_cast<std::size_t>(std::countr_zero(difference)) / 8;
    else
      return static_cast<std::size_t>(std::countl_zero(difference)) / 8;
  }
  // Adler-32 (RFC 1950 8.2) a row at a time: a row's own sums, kept for the rows like it below,
  // then the running sums moved on by it.
  void Sums(const std::uint8_t* row) {
    // The second sum is the sum of the first's running values: each byte counted once for
    // itself and every byte after it.
    std::uint64_t s1 = 0, s2 = 0;
    for (std::size_t k = 0; k < rowBytes_; ++k) {
      s1 += row[k];
      s2 += s1;
    }
    rowSum1_ = static_cast<std::uint32_t>(s1 % kAdlerBase);
    rowSum2_ = static_cast<std::uint32_t>(s2 % kAdlerBase);
  }
  void Checksum() {
    b_ = static_cast<std::uint32_t>(
        (b_ + static_cast<std::uint64_t>(rowBytes_ % kAdlerBase) * a_ + rowSum2_) % kAdlerBase);
    a_ = (a_ + rowSum1_) % kAdlerBase;
  }
  void Literal(std::uint8_t byte) {
    Flush();
    Symbol(byte);
    last_ = byte;
    ++written_;
  }
  // Copies at one distance next to each other are one copy: a run of rows alike is one.
  void Copy(std::size_t distance, std::size_t length) {
    if (pendingLength_ > 0 && pendingDistance_ != distance) Flush();
    pendingDistance_ = distance;
    pendingLength_ += length;
    written_ += length;
  }
  void Flush() {
    std::size_t n = pendingLength_;
    pendingLength_ = 0;
    if (n == 0) return;
    // The distance's code and extra bits, the same for every piece: a row's two distances, 1
    // and the row's bytes, looked up once each.
    DistanceCode& code = pendingDistance_ == 1 ? one_ : row_;
    if (code.bits == 0) {
      int d = 29;
      while (kDistanceBase[d] > pendingDistance_) --d;
      code.value = tables_.distance[d] |
                   (static_cast<std::uint32_t>(pendingDistance_ - kDistanceBase[d]) << 5);
      code.bits = 5 + kDistanceExtra[d];
    }
    const std::uint32_t distance = code.value;
    const int distanceBits = code.bits;
    while (n > 0) {
      // Pieces of at most 258, none shorter than 3.
      std::size_t take = std::min(n, kLongestCopy);
      if (n - take > 0 && n - take < 3) take = n - 3;
      n -= take;
      const LengthCode& l = tables_.length[take];
      Bits(l.bits, l.count);
      Bits(distance, distanceBits);
    }
  }
  // A literal or the end of the block in the fixed codes (RFC 1951 3.2.6).
  void Symbol(int symbol) {
    const LengthCode& c = tables_.literal[symbol];
    Bits(c.bits, c.count);
  }
  // Least significant bit first; whole bytes go out four at a time.
  void Bits(std::uint32_t value, int count) {
    bits_ |= static_cast<std::uint64_t>(value) << bitCount_;
    bitCount_ += count;
    if (bitCount_ >= 32) {
      const auto word = static_cast<std::uint32_t>(bits_);
      const std::size_t at = out_.size();
      out_.resize(at + 4);
      out_[at] = static_cast<std::uint8_t>(word);
      out_[at + 1] = static_cast<std::uint8_t>(word >> 8);
      out_[at + 2] = static_cast<std::uint8_t>(word >> 16);
      out_[at + 3] = static_cast<std::uint8_t>(word >> 24);
      bits_ >>= 32;
      bitCount_ -= 32;
    }
  }
  // The whole bytes still in the bit buffer.
  void Drain() {
    while (bitCount_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      bitCount_ -= 8;
    }
  }

  // A symbol's fixed code with its extra bits, ready to write (least significant bit first).
  struct LengthCode {
    std::uint32_t bits = 0;
    int count = 0;
  };
  struct CodeTables {
    LengthCode literal[257];     // 0-255 and 256, the end of the block
    LengthCode length[259];      // a copy's length, 3-258: code and extra bits
    std::uint32_t distance[30];  // the distance codes, five bits each
  };
  static constexpr std::uint16_t kLengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr std::uint8_t kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static constexpr std::uint16_t kDistanceBase[] = {
      1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static constexpr std::uint8_t kDistanceExtra[] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                    4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                    9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  // RFC 1951 3.2.5 and 3.2.6; a Huffman code goes most significant bit first, so reversed here.
  static const CodeTables& Tables() {
    static const CodeTables tables = [] {
      const auto reversed = [](std::uint32_t code, int length) {
        std::uint32_t r = 0;
        for (int k = 0; k < length; ++k) r |= ((code >> k) & 1u) << (length - 1 - k);
        return r;
      };
      const auto fixed = [&](int symbol) {
        if (symbol < 144) return LengthCode{reversed(0x30 + symbol, 8), 8};
        if (symbol < 256) return LengthCode{reversed(0x190 + symbol - 144, 9), 9};
        if (symbol < 280) return LengthCode{reversed(symbol - 256, 7), 7};
        return LengthCode{reversed(0xC0 + symbol - 280, 8), 8};
      };
      CodeTables t;
      for (int s = 0; s <= 256; ++s) t.literal[s] = fixed(s);
      for (int length = 3; length <= 258; ++length) {
        int l = 28;
        while (kLengthBase[l] > length) --l;
        LengthCode c = fixed(257 + l);
        c.bits |= static_cast<std::uint32_t>(length - kLengthBase[l]) << c.count;
        c.count += kLengthExtra[l];
        t.length[length] = c;
      }
      for (int d = 0; d < 30; ++d) t.distance[d] = reversed(static_cast<std::uint32_t>(d), 5);
      return t;
    }();
    return tables;
  }

  struct DistanceCode {
    std::uint32_t value = 0;
    int bits = 0;  // 0: not looked up yet
  };
  const CodeTables& tables_ = Tables();
  std::size_t rowBytes_;
  DistanceCode one_, row_;
  std::vector<std::uint8_t> out_;
  std::uint64_t bits_ = 0;
  int bitCount_ = 0;
  std::size_t written_ = 0;  // bytes of the rows so far
  std::uint8_t last_ = 0;    // the last of them
  std::size_t pendingDistance_ = 0, pendingLength_ = 0;
  std::uint32_t a_ = 1, b_ = 0;              // Adler-32's sums so far
  std::uint32_t rowSum1_ = 0, rowSum2_ = 0;  // the last row's own
};

// ":Z64:" (ZPL II Programming Guide, "ZB64 Encoding and Compression"): the rows deflated in the
// zlib format, in Base64, then ":" and the CRC of the Base64 text in four hex digits.
class Z64Encoder : public FieldEncoder {
 public:
  Z64Encoder(const LabelJobWrite& write, std::size_t rowBytes)
      : write_(write), deflater_(rowBytes), above_(rowBytes) {}
  bool Rows(const std::uint8_t* rows, std::size_t count, std::size_t rowBytes) override {
    for (std::size_t r = 0; r < count; ++r) {
      const std::uint8_t* row = rows + r * rowBytes;
      // The row above may be the last of the band before.
      deflater_.Row(row, r > 0 ? row - rowBytes : haveAbove_ ? above_.data() : nullptr);
    }
    if (count > 0) {
      std::memcpy(above_.data(), rows + (count - 1) * rowBytes, rowBytes);
      haveAbove_ = true;
    }
    text_.clear();
    Encode();
    return write_(text_);
  }
  bool End() override {
    deflater_.Finish();
    text_.clear();
    Encode();
    // The last one or two bytes, padded.
    if (!pending_.empty()) {
      const unsigned a = pending_[0], b = pending_.size() > 1 ? pending_[1] : 0;
      char quad[4] = {kBase64[a >> 2], kBase64[((a & 3) << 4) | (b >> 4)],
                      pending_.size() > 1 ? kBase64[(b & 15) << 2] : '=', '='};
      text_.append(quad, 4);
      crc_ = Crc16Xmodem(std::string_view(quad, 4), crc_);
    }
    text_ += ':';
    for (int shift = 12; shift >= 0; shift -= 4) text_ += kHex[(crc_ >> shift) & 15];
    return write_(text_);
  }

 private:
  static constexpr char kBase64[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // The deflater's bytes so far in Base64, three at a time; one or two left wait for more.
  void Encode() {
    std::vector<std::uint8_t>& bytes = deflater_.Out();
    const std::size_t n = bytes.size();
    const std::size_t from = text_.size();
    std::size_t i = 0;
    while (!pending_.empty() && pending_.size() < 3 && i < n) pending_.push_back(bytes[i++]);
    auto quad = [this](unsigned v) {
      const char q[4] = {kBase64[v >> 18], kBase64[(v >> 12) & 63], kBase64[(v >> 6) & 63],
                         kBase64[v & 63]};
      text_.append(q, 4);
    };
    if (pending_.size() == 3) {
      quad((pending_[0] << 16) | (pending_[1] << 8) | pending_[2]);
      pending_.clear();
    }
    text_.reserve(text_.size() + (n - i) / 3 * 4 + 4);
    for (; i + 3 <= n; i += 3)
      quad((static_cast<unsigned>(bytes[i]) << 16) | (bytes[i + 1] << 8) | bytes[i + 2]);
    for (; i < n; ++i) pending_.push_back(bytes[i]);
    bytes.clear();
    crc_ = Crc16Xmodem(std::string_view(text_).substr(from), crc_);
  }
  const LabelJobWrite& write_;
  RowDeflater deflater_;
  std::vector<std::uint8_t> above_;
  bool haveAbove_ = false;
  std::string text_;
  std::vector<std::uint8_t> pending_;
  std::uint16_t crc_ = 0;
};

char MediaLetter(MediaTracking media) {
  switch (media) {
    case MediaTracking::Mark:
      return 'M';
    case MediaTracking::Continuous:
      return 'N';
    case MediaTracking::Gap:
      break;
  }
  return 'Y';
}

}  // namespace

std::string ZplJobStart(const LabelJobSettings& settings) {
  if (!settings.Darkness) return {};
  const int d = *settings.Darkness;
  return std::string("~SD") + static_cast<char>('0' + d / 10) + static_cast<char>('0' + d % 10) +
         "\n";
}

bool WriteZplLabel(const PictureBands& label, const LabelJobWrite& write,
                   const LabelJobSettings& settings) {
  const std::int32_t width = label.Width;
  const std::int32_t height = label.Height;
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  const std::size_t total = rowBytes * static_cast<std::size_t>(height);
  std::string head = "^XA\n^MN";
  head += MediaLetter(settings.Media);
  if (settings.Speed) head += "\n^PR" + std::to_string(*settings.Speed);
  head += "\n^PW" + std::to_string(width) + "\n^LL" + std::to_string(height) +
          "\n^LH0,0\n^FO0,0^GFA," + std::to_string(total) + "," + std::to_string(total) + "," +
          std::to_string(rowBytes) + ",";
  std::unique_ptr<FieldEncoder> encoder;
  switch (settings.Compression) {
    case ZplCompression::Z64:
      head += ":Z64:";
      encoder = std::make_unique<Z64Encoder>(write, rowBytes);
      break;
    case ZplCompression::Rle:
      encoder = std::make_unique<RleEncoder>(write);
      break;
    case ZplCompression::None:
      encoder = std::make_unique<HexEncoder>(write);
      break;
  }
  if (!write(head)) return false;
  // A set bit prints: the printer's dots are ink, its paper is white (^GF).
  if (!ForEachBandOfRows(label, rowBytes, true, [&](const std::uint8_t* packed, std::int32_t rows) {
        return encoder->Rows(packed, static_cast<std::size_t>(rows), rowBytes);
      }))
    return false;
  if (!encoder->End()) return false;
  std::string tail = "^FS\n";
  if (settings.Copies > 1) tail += "^PQ" + std::to_string(settings.Copies) + "\n";
  return write(tail + "^XZ\n");
}

std::string ZplLabel(const gfx::Bitmap& label, const LabelJobSettings& settings) {
  PictureBands bands;
  bands.Width = label.Width();
  bands.Height = label.Height();
  bands.Paint = [&label](std::int32_t top, gfx::Bitmap& band) {
    const std::size_t bytes = static_cast<std::size_t>(label.Width()) * 3;
    for (std::int32_t y = 0; y < band.Height() && top + y < label.Height(); ++y)
      std::copy_n(label.Row(top + y), bytes, band.Row(y));
  };
  std::string out;
  WriteZplLabel(
      bands,
      [&out](std::string_view piece) {
        out += piece;
        return true;
      },
      settings);
  return out;
}

}  // namespace codicebarre
