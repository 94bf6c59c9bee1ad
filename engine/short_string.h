#pragma once
// A bounded single-byte string: copying or appending keeps only what fits, silently.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace codicebarre {

template <std::size_t Capacity>
class ShortString {
 public:
  ShortString() = default;
  ShortString(std::string_view s) { Assign(s); }  // NOLINT: converts like the text it holds

  void Assign(std::string_view s) {
    length_ = 0;
    Append(s);
  }
  void Append(std::string_view s) {
    const std::size_t n = std::min(s.size(), Capacity - length_);
    std::copy_n(s.data(), n, data_.data() + length_);
    length_ += n;
  }
  std::size_t Length() const { return length_; }
  // Positions are counted from 1, as the module numbers of a barcode are.
  char At(std::size_t position) const { return data_[position - 1]; }
  std::string_view View() const { return {data_.data(), length_}; }

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.View() == b.View();
  }

 private:
  std::array<char, Capacity> data_{};
  std::size_t length_ = 0;
};

}  // namespace codicebarre
