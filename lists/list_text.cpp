#include "lists/list_text.h"

#include <algorithm>

#include "util/unicode.h"

namespace codicebarre::lists {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
// How far NUL bytes are looked for: a UTF-16 list has one in every other byte of its first line.
constexpr std::size_t kNulLook = 4096;

// Windows-1252's 0x80-0x9F; the five bytes it leaves undefined keep their C1 code points, which
// the names refuse as control characters.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The length of the well-formed UTF-8 sequence at s[0] (RFC 3629: no overlong forms, no
// surrogates, nothing past U+10FFFF); 0 when it is malformed, -1 when s ends inside a sequence
// that could still be well formed.
int Utf8SequenceLength(std::string_view s) {
  const auto b = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= s.size()) return -1;
    const unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    if (b(static_cast<std::size_t>(i)) < lo || b(static_cast<std::size_t>(i)) > hi) return 0;
  }
  return length;
}

}  // namespace

const char* const kWindows1252Note =
    "l'elenco non è in UTF-8: letto come Windows-1252 (la codifica di Excel per Windows; "
    "--encoding per sceglierne un'altra)";

Error ParseListEncoding(std::string_view text, ListEncoding* encoding) {
  const std::string lower = AsciiLower(text);
  if (lower == "utf-8" || lower == "utf8") {
    *encoding = ListEncoding::kUtf8;
  } else if (lower == "windows-1252" || lower == "cp1252") {
    *encoding = ListEncoding::kWindows1252;
  } else if (lower == "utf-16" || lower == "utf16") {
    *encoding = ListEncoding::kUtf16;
  } else {
    return Error("--encoding vuole utf-8, windows-1252 o utf-16, non \"" + std::string(text) +
                 "\"");
  }
  return {};
}

std::string ListTextDecoder::TakeNote() {
  std::string note = std::move(note_);
  note_.clear();
  return note;
}

void ListTextDecoder::Fail(std::string why) {
  failure_ = "riga " + std::to_string(line_) + ": " + why;
  pending_.clear();
}

void ListTextDecoder::CountLines(const std::string& out, std::size_t from) {
  for (std::size_t i = from; i < out.size(); ++i) {
    const char c = out[i];
    if (c == '\n') {
      if (!lastCr_) ++line_;
      lastCr_ = false;
    } else if (c == '\r') {
      ++line_;
      lastCr_ = true;
    } else {
      lastCr_ = false;
    }
  }
}

void ListTextDecoder::Feed(std::string_view bytes, std::string* out) {
  if (!failure_.empty()) return;
  pending_.append(bytes);
  fed_ += bytes.size();
  if (state_ == State::kStart) Start(false);
  if (state_ != State::kStart) Step(false, out);
}

void ListTextDecoder::Finish(std::string* out) {
  if (!failure_.empty()) return;
  if (state_ == State::kStart) {
    Start(true);
    if (state_ == State::kStart) state_ = State::kUtf8Detect;
  }
  Step(true, out);
}

void ListTextDecoder::Step(bool atEnd, std::string* out) {
  from_ = out->size();
  // Without a mark, a NUL among the first 4 KiB refuses the list. The bytes before it are read
  // first, so that what comes out does not depend on how the bytes arrive.
  const bool detecting = asked_ == ListEncoding::kDetect &&
                         (state_ == State::kUtf8Detect || state_ == State::kWindows1252);
  const std::size_t offset = fed_ - pending_.size();  // where pending_ starts in the file
  const std::size_t nul = detecting && offset < kNulLook ? pending_.find('\0') : std::string::npos;
  if (nul < kNulLook - std::min(offset, kNulLook)) {
    std::string tail = pending_.substr(nul);
    pending_.resize(nul);
    Decode(false, out);
    if (!failure_.empty()) return;
    CountLines(*out, from_);
    from_ = out->size();
    pending_ += tail;
    JudgeNuls(atEnd);
    return;
  }
  Decode(atEnd, out);
  if (failure_.empty()) CountLines(*out, from_);
}

void ListTextDecoder::Decode(bool atEnd, std::string* out) {
  switch (state_) {
    case State::kStart:
    case State::kUtf8Detect:
    case State::kUtf8Strict:
      DecodeUtf8(atEnd, out);
      break;
    case State::kWindows1252:
      DecodeWindows1252(out);
      break;
    case State::kUtf16Le:
    case State::kUtf16Be:
      DecodeUtf16(atEnd, out);
      break;
  }
}

void ListTextDecoder::JudgeNuls(bool atEnd) {
  const std::size_t offset = fed_ - pending_.size();
  // What they mean is told by all of the first 4 KiB, however the bytes arrive: held until then.
  if (!atEnd && offset + pending_.size() < kNulLook) return;
  const std::size_t look = std::min(pending_.size(), kNulLook - offset);
  const std::size_t first = pending_.find('\0');
  // UTF-16 of Latin text has its NULs in every other byte, all on one side of each unit. Two NULs
  // as one unit are U+0000, which no text holds: a binary file or /dev/zero.
  std::size_t nuls[2] = {0, 0};
  bool zeroUnit = false;
  for (std::size_t i = first; i < look; ++i) {
    if (pending_[i] != '\0') continue;
    ++nuls[(offset + i) % 2];
    zeroUnit = zeroUnit || ((offset + i) % 2 == 0 && i + 1 < look && pending_[i + 1] == '\0');
  }
  if (!zeroUnit && (nuls[0] == 0) != (nuls[1] == 0) && nuls[0] + nuls[1] >= 2) {
    Fail(
        "l'elenco sembra in UTF-16 senza il segno iniziale (BOM), con byte nulli tra i primi "
        "caratteri: salvarlo in UTF-8 o come \"Testo Unicode\", o indicare --encoding utf-16");
    return;
  }
  // The line of the first NUL, for a list that has one by mistake.
  std::string before = pending_.substr(0, first);
  CountLines(before, 0);
  Fail("byte nullo: un elenco di testo non ne ha" +
       std::string(zeroUnit ? " (non sembra un elenco di codici)" : "") + ", lettura interrotta");
}

void ListTextDecoder::Start(bool atEnd) {
  const std::string_view head = pending_;
  // Until three bytes have come, the start of a mark may still be a mark.
  if (!atEnd && head.size() < kUtf8Mark.size() &&
      (kUtf8Mark.starts_with(head) || kUtf16LeMark.starts_with(head) ||
       kUtf16BeMark.starts_with(head)))
    return;
  const auto drop = [this](std::string_view mark) { pending_.erase(0, mark.size()); };
  switch (asked_) {
    case ListEncoding::kWindows1252:
      state_ = State::kWindows1252;
      return;
    case ListEncoding::kUtf8:
      if (head.starts_with(kUtf8Mark)) drop(kUtf8Mark);
      state_ = State::kUtf8Strict;
      return;
    case ListEncoding::kUtf16:
      if (head.size() < 2 && !atEnd) return;
      if (head.starts_with(kUtf16LeMark)) {
        drop(kUtf16LeMark);
        state_ = State::kUtf16Le;
      } else if (head.starts_with(kUtf16BeMark)) {
        drop(kUtf16BeMark);
        state_ = State::kUtf16Be;
      } else {
        // Without a mark, a text of mostly Latin letters has its NUL first when big-endian.
        state_ = head.size() >= 2 && head[0] == '\0' && head[1] != '\0' ? State::kUtf16Be
                                                                        : State::kUtf16Le;
      }
      return;
    case ListEncoding::kDetect:
      break;
  }
  if (head.starts_with(kUtf16LeMark)) {
    drop(kUtf16LeMark);
    state_ = State::kUtf16Le;
  } else if (head.starts_with(kUtf16BeMark)) {
    drop(kUtf16BeMark);
    state_ = State::kUtf16Be;
  } else if (head.starts_with(kUtf8Mark)) {
    // A mark says UTF-8: bytes that are not are damage, not another encoding.
    drop(kUtf8Mark);
    state_ = State::kUtf8Strict;
  } else {
    state_ = State::kUtf8Detect;
  }
}

void ListTextDecoder::DecodeUtf8(bool atEnd, std::string* out) {
  std::size_t i = 0;
  const std::size_t size = pending_.size();
  while (i < size) {
    // Plain ASCII runs are copied whole.
    std::size_t j = i;
    while (j < size && static_cast<unsigned char>(pending_[j]) < 0x80) ++j;
    out->append(pending_, i, j - i);
    i = j;
    if (i == size) break;
    const int length = Utf8SequenceLength(std::string_view(pending_).substr(i));
    if (length > 0) {
      out->append(pending_, i, static_cast<std::size_t>(length));
      i += static_cast<std::size_t>(length);
      nonAscii_ = true;
      continue;
    }
    if (length < 0 && !atEnd) break;  // the rest of the character comes with the next bytes
    // Not UTF-8.
    if (state_ == State::kUtf8Detect && !nonAscii_) {
      // Everything so far was ASCII, the same in Windows-1252.
      state_ = State::kWindows1252;
      note_ = kWindows1252Note;
      pending_.erase(0, i);
      DecodeWindows1252(out);
      return;
    }
    mixed_ = state_ == State::kUtf8Detect;
    CountLines(*out, from_);
    Fail(mixed_ ? "byte che non sono UTF-8 in un elenco che finora lo era: indicare la codifica "
                  "con --encoding"
                : "byte che non sono UTF-8 (--encoding per un'altra codifica)");
    return;
  }
  pending_.erase(0, i);
}

void ListTextDecoder::DecodeWindows1252(std::string* out) {
  for (const char ch : pending_) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out->push_back(ch);
    } else {
      AppendUtf8(c < 0xA0 ? kWindows1252High[c - 0x80] : c, out);
    }
  }
  pending_.clear();
}

void ListTextDecoder::DecodeUtf16(bool atEnd, std::string* out) {
  const bool little = state_ == State::kUtf16Le;
  const auto unit = [this, little](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(pending_[i]);
    const auto b = static_cast<unsigned char>(pending_[i + 1]);
    return little ? (b << 8) | a : (a << 8) | b;
  };
  std::size_t i = 0;
  for (; i + 1 < pending_.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 3 >= pending_.size()) break;  // its partner comes with the next bytes
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) {
        CountLines(*out, from_);
        Fail("metà di un carattere UTF-16 (surrogato spaiato): l'elenco è danneggiato");
        return;
      }
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      CountLines(*out, from_);
      Fail("metà di un carattere UTF-16 (surrogato spaiato): l'elenco è danneggiato");
      return;
    }
    AppendUtf8(c, out);
  }
  pending_.erase(0, i);
  if (atEnd && !pending_.empty()) {
    CountLines(*out, from_);
    Fail(pending_.size() == 1
             ? "l'elenco UTF-16 ha un numero dispari di byte: l'ultimo carattere è tagliato"
             : "metà di un carattere UTF-16 (surrogato spaiato) alla fine: l'elenco è tagliato");
  }
}

}  // namespace codicebarre::lists
