#include "engine/variable_measure.h"

#include <algorithm>
#include <array>

#include "engine/gs1_ai.h"

namespace codicebarre::gs1 {
namespace {

constexpr std::array<VmLayout, 3> kLayouts{{
    {"italia", "2", 6, false, 5},
    {"gs1-4", "", 5, true, 4},
    {"gs1-5", "", 4, true, 5},
}};

// The products of the weighting factors (section 7.9.3): 2- (twice the digit, the units less the
// tens), 3 (the units of three times), 5+ (five times, units plus tens), 5- (units less tens).
constexpr std::array<int, 10> kTwoMinus{0, 2, 4, 6, 8, 9, 1, 3, 5, 7};
constexpr std::array<int, 10> kThree{0, 3, 6, 9, 2, 5, 8, 1, 4, 7};
constexpr std::array<int, 10> kFivePlus{0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
constexpr std::array<int, 10> kFiveMinus{0, 5, 9, 4, 8, 3, 7, 2, 6, 1};

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::size_t D(char c) {
  return static_cast<std::size_t>(c - '0');
}

}  // namespace

std::span<const VmLayout> VmLayouts() {
  return kLayouts;
}

const VmLayout* VmLayoutNamed(std::string_view name) {
  for (const VmLayout& l : kLayouts)
    if (l.Name == name) return &l;
  return nullptr;
}

int PriceVerifierDigit(std::string_view v) {
  if (!AllDigits(v)) return -1;
  if (v.size() == 4) {
    const int sum = kTwoMinus[D(v[0])] + kTwoMinus[D(v[1])] + kThree[D(v[2])] + kFiveMinus[D(v[3])];
    return sum * 3 % 10;
  }
  if (v.size() == 5) {
    const int sum = kFivePlus[D(v[0])] + kTwoMinus[D(v[1])] + kFiveMinus[D(v[2])] +
                    kFivePlus[D(v[3])] + kTwoMinus[D(v[4])];
    const int wanted = (10 - sum % 10) % 10;
    return static_cast<int>(std::find(kFiveMinus.begin(), kFiveMinus.end(), wanted) -
                            kFiveMinus.begin());
  }
  return -1;
}

Error VmCode(const VmLayout& layout, std::string_view item, long value, std::string* out) {
  const int free = layout.Prefix.empty() ? layout.ItemDigits + 1 : layout.ItemDigits;
  if (!AllDigits(item) || item.size() > static_cast<std::size_t>(free))
    return Error("peso variabile (" + std::string(layout.Name) +
                 "): il codice articolo ha al più " + std::to_string(free) + " cifre, non «" +
                 std::string(item) + "»");
  long most = 1;
  for (int i = 0; i < layout.ValueDigits; ++i) most *= 10;
  if (value < 0 || value >= most)
    return Error("peso variabile (" + std::string(layout.Name) + "): il valore sta in " +
                 std::to_string(layout.ValueDigits) + " cifre (da 0 a " + std::to_string(most - 1) +
                 " centesimi o grammi), non " + std::to_string(value));
  std::string digits(layout.Prefix);
  digits += std::string(static_cast<std::size_t>(free) - item.size(), '0') + std::string(item);
  if (layout.Prefix.empty()) digits.insert(0, "2");
  std::string v = std::to_string(value);
  v.insert(0, static_cast<std::size_t>(layout.ValueDigits) - v.size(), '0');
  if (layout.Verifier) digits += static_cast<char>('0' + PriceVerifierDigit(v));
  digits += v;
  digits += static_cast<char>('0' + Mod10CheckDigit(digits));
  *out = std::move(digits);
  return {};
}

std::optional<std::string> VmDescription(const VmLayout& layout, std::string_view code,
                                         bool weight) {
  if (code.size() != 13 || !AllDigits(code) || code[0] != '2') return std::nullopt;
  if (!code.starts_with(layout.Prefix)) return std::nullopt;
  if (Mod10CheckDigit(code.substr(0, 12)) != code[12] - '0') return std::nullopt;
  const std::size_t itemAt = layout.Prefix.empty() ? 1 : layout.Prefix.size();
  const std::size_t itemDigits =
      static_cast<std::size_t>(layout.ItemDigits) + (layout.Prefix.empty() ? 1 : 0);
  const std::string_view item = code.substr(itemAt, itemDigits);
  const std::size_t valueAt = itemAt + itemDigits + (layout.Verifier ? 1 : 0);
  const std::string_view value = code.substr(valueAt, static_cast<std::size_t>(layout.ValueDigits));
  if (layout.Verifier && PriceVerifierDigit(value) != code[valueAt - 1] - '0') return std::nullopt;
  const long units = std::stol(std::string(value));
  const long per = weight ? 1000 : 100;
  std::string whole = std::to_string(units / per);
  std::string rest = std::to_string(units % per);
  rest.insert(0, (weight ? 3 : 2) - rest.size(), '0');
  if (weight) return "articolo " + std::string(item) + ", " + whole + "," + rest + " kg";
  return "articolo " + std::string(item) + ", € " + whole + "," + rest;
}

namespace {
const VmLayout* gLayout = &kLayouts[0];

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// "12,34", "12.5", "12" with at most `decimals` digits after the mark, in hundredths or
// thousandths: the whole number of them, or -1.
long ValueIn(std::string_view v, int decimals) {
  const std::size_t mark = v.find_first_of(",.");
  const std::string_view whole = v.substr(0, mark);
  const std::string_view part = mark == v.npos ? std::string_view() : v.substr(mark + 1);
  if (!AllDigits(whole) || (mark != v.npos && !AllDigits(part)) ||
      part.size() > static_cast<std::size_t>(decimals) || whole.size() > 6)
    return -1;
  long units = std::stol(std::string(whole));
  for (int i = 0; i < decimals; ++i)
    units =
        units * 10 +
        (static_cast<std::size_t>(i) < part.size() ? part[static_cast<std::size_t>(i)] - '0' : 0);
  return units;
}
}  // namespace

const VmLayout& VmLayoutInUse() {
  return *gLayout;
}

void UseVmLayout(const VmLayout& layout) {
  gLayout = &layout;
}

VmReading ReadVmCode(std::string_view typed) {
  const VmLayout& layout = *gLayout;
  VmReading r;
  typed = Trimmed(typed);
  const std::string name = "peso variabile (" + std::string(layout.Name) + "): ";
  if (typed.size() == 13 && AllDigits(typed)) {
    r.Digits = std::string(typed);
    if (typed[0] != '2') {
      r.Refusal = Error(name +
                        "il codice comincia con 2 (i prefissi da 20 a 29, a circolazione "
                        "ristretta), non con " +
                        std::string(1, typed[0]));
      return r;
    }
    if (!typed.starts_with(layout.Prefix)) {
      r.Refusal = Error(name + "il codice comincia con " + std::string(layout.Prefix));
      return r;
    }
    const int check = Mod10CheckDigit(typed.substr(0, 12));
    if (check != typed[12] - '0') {
      r.Warning = "cifra di controllo errata: dovrebbe essere " + std::to_string(check) + ", non " +
                  std::string(1, typed[12]);
      return r;
    }
    if (layout.Verifier) {
      const std::size_t at = 13 - 1 - static_cast<std::size_t>(layout.ValueDigits) - 1;
      const int verifier =
          PriceVerifierDigit(typed.substr(at + 1, static_cast<std::size_t>(layout.ValueDigits)));
      if (verifier != typed[at] - '0') {
        r.Warning = "cifra di verifica del prezzo errata: dovrebbe essere " +
                    std::to_string(verifier) + ", non " + std::string(1, typed[at]);
        return r;
      }
    }
    r.Said = VmDescription(layout, typed).value_or("");
    return r;
  }
  const std::size_t blank = typed.find_first_of(" \t");
  std::string_view value = blank == typed.npos ? std::string_view() : Trimmed(typed.substr(blank));
  const std::string_view item = typed.substr(0, blank);
  bool weight = false;
  if (value.ends_with("kg") || value.ends_with("KG") || value.ends_with("Kg")) {
    weight = true;
    value = Trimmed(value.substr(0, value.size() - 2));
  } else if (value.starts_with("€")) {
    value = Trimmed(value.substr(std::string_view("€").size()));
  } else if (value.ends_with("€")) {
    value = Trimmed(value.substr(0, value.size() - std::string_view("€").size()));
  }
  if (blank == typed.npos || value.empty()) {
    r.Refusal = Error(name +
                      "scrivere il codice articolo e il prezzo («123456 12,34»), il peso "
                      "(«123456 0,750 kg») o le 13 cifre del codice, non «" +
                      std::string(typed) + "»");
    return r;
  }
  const long units = ValueIn(value, weight ? 3 : 2);
  if (units < 0) {
    r.Refusal = Error(name +
                      (weight ? "il peso è in chilogrammi con al più 3 decimali («0,750»)"
                              : "il prezzo è in euro con al più 2 decimali («12,34»)") +
                      ", non «" + std::string(value) + "»");
    return r;
  }
  if ((r.Refusal = VmCode(layout, item, units, &r.Digits))) return r;
  r.Said = VmDescription(layout, r.Digits, weight).value_or("");
  return r;
}

std::string VmReadBack(std::string_view typed, std::string_view read) {
  typed = Trimmed(typed);
  const bool weight = typed.ends_with("kg") || typed.ends_with("KG") || typed.ends_with("Kg");
  return VmDescription(*gLayout, read, weight).value_or("");
}

}  // namespace codicebarre::gs1
