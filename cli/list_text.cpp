#include "cli/list_text.h"

namespace codicebarre::cli {
namespace {

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

void ListTextDecoder::Feed(std::string_view bytes, std::string* out) {
  if (encoding_ == Encoding::Utf8) {
    out->append(bytes);
    return;
  }
  pending_.append(bytes);
  if (encoding_ == Encoding::Unknown) {
    const std::string_view head = pending_;
    if (head.starts_with("\xFF\xFE")) {
      encoding_ = Encoding::Utf16Le;
      pending_.erase(0, 2);
    } else if (head.starts_with("\xFE\xFF")) {
      encoding_ = Encoding::Utf16Be;
      pending_.erase(0, 2);
    } else if (std::string_view("\xEF\xBB\xBF").starts_with(head) ||
               std::string_view("\xFF\xFE").starts_with(head) ||
               std::string_view("\xFE\xFF").starts_with(head)) {
      return;  // the start of a mark: wait for more
    } else {
      encoding_ = Encoding::Utf8;
      if (head.starts_with("\xEF\xBB\xBF")) pending_.erase(0, 3);
      out->append(pending_);
      pending_.clear();
      return;
    }
  }
  DecodeUtf16(out);
}

void ListTextDecoder::DecodeUtf16(std::string* out) {
  const bool little = encoding_ == Encoding::Utf16Le;
  std::size_t i = 0;
  for (; i + 1 < pending_.size(); i += 2) {
    const auto a = static_cast<unsigned char>(pending_[i]);
    const auto b = static_cast<unsigned char>(pending_[i + 1]);
    const char16_t unit = static_cast<char16_t>(little ? (b << 8) | a : (a << 8) | b);
    if (high_) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        AppendUtf8(0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00), out);
        high_ = 0;
        continue;
      }
      AppendUtf8(kReplacement, out);
      high_ = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      AppendUtf8(kReplacement, out);
    } else {
      AppendUtf8(unit, out);
    }
  }
  pending_.erase(0, i);
}

void ListTextDecoder::Finish(std::string* out) {
  if (encoding_ == Encoding::Unknown) {
    // A file shorter than any byte-order mark.
    encoding_ = Encoding::Utf8;
    if (pending_ != "\xEF\xBB\xBF") out->append(pending_);
    pending_.clear();
    return;
  }
  if (high_ || !pending_.empty()) AppendUtf8(kReplacement, out);
  high_ = 0;
  pending_.clear();
}

}  // namespace codicebarre::cli
