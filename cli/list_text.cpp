#include "cli/list_text.h"

#include "util/unicode.h"

namespace codicebarre::cli {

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
  std::u16string units;
  units.reserve(pending_.size() / 2 + 1);
  if (high_) units.push_back(high_);
  high_ = 0;
  std::size_t i = 0;
  for (; i + 1 < pending_.size(); i += 2) {
    const auto a = static_cast<unsigned char>(pending_[i]);
    const auto b = static_cast<unsigned char>(pending_[i + 1]);
    units.push_back(static_cast<char16_t>(little ? (b << 8) | a : (a << 8) | b));
  }
  pending_.erase(0, i);
  // A high surrogate at the end waits: its partner may come with the next piece.
  if (!units.empty() && IsSurrogate(units.back()) && units.back() < 0xDC00) {
    high_ = units.back();
    units.pop_back();
  }
  out->append(ToUtf8(units));
}

void ListTextDecoder::Finish(std::string* out) {
  if (encoding_ == Encoding::Unknown) {
    // A file shorter than any byte-order mark.
    encoding_ = Encoding::Utf8;
    if (pending_ != "\xEF\xBB\xBF") out->append(pending_);
    pending_.clear();
    return;
  }
  if (high_ || !pending_.empty()) out->append(ToUtf8(std::u16string(1, kReplacementCharacter)));
  high_ = 0;
  pending_.clear();
}

}  // namespace codicebarre::cli
