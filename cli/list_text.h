#pragma once
// The bytes of a list file as UTF-8 text: lists saved by editors and spreadsheets come as UTF-8
// (with or without a byte-order mark) or as UTF-16 with a byte-order mark ("Unicode text").
// Only the encoding is settled here; lines and columns are the list reader's business.
#include <string>
#include <string_view>

namespace codicebarre::cli {

class ListTextDecoder {
 public:
  // Appends the UTF-8 text of the next bytes of the file to out. Chunks may split characters
  // anywhere. The first bytes decide the encoding: FF FE is UTF-16 little-endian, FE FF
  // big-endian (the mark is dropped), anything else is taken as UTF-8 as it stands, with an
  // UTF-8 byte-order mark dropped.
  void Feed(std::string_view bytes, std::string* out);
  // At the end of the file: a character cut short becomes U+FFFD.
  void Finish(std::string* out);

 private:
  enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be };
  void DecodeUtf16(std::string* out);

  Encoding encoding_ = Encoding::Unknown;
  std::string pending_;  // bytes not yet decoded: the first few, or half a UTF-16 unit
  char16_t high_ = 0;    // a high surrogate waiting for its partner
};

}  // namespace codicebarre::cli
