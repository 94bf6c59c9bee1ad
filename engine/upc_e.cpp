#include "engine/upc_e.h"

#include "engine/encoder.h"

namespace codicebarre {
namespace {

// For number system 0, by the check digit: the number set (A odd, B even) of each of the six
// digits. Number system 1 takes the opposite set everywhere.
constexpr std::string_view kUpcEParity[10] = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                              "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};
constexpr std::string_view kUpcEEndGuard = "010101";

constexpr GuardRange kUpcEGuards[] = {{1, 3}, {46, 51}};
// The number system digit stands left of the bars and the check digit right of them, both in the
// smaller size; the six between sit under their characters.
constexpr DigitCell kUpcECells[] = {{2, 3}, {3, 10}, {4, 17}, {5, 24}, {6, 31}, {7, 38}};

}  // namespace

// GS1 General Specifications, section 5.2: UPC-E is 51 modules between light margins of 9X and
// 7X, with the bars of UPC-A; seven screen modules on each side hold the outside digits.
const SymbolGeometry kUpcEGeometry{51, 65, true, kUpcEGuards, kUpcECells, 9, 7, 22.85, 8, 7};

void EncodeUpcE(std::u16string_view code, ModulePattern& pattern) {
  auto digit = [&](std::size_t k) { return k <= code.size() ? DigitValue(code[k - 1]) : 0; };
  const bool inverted = digit(1) == 1;
  const std::string_view parity = kUpcEParity[digit(8)];
  for (std::size_t k = 2; k <= 7; ++k) {
    const bool odd = (parity[k - 2] == 'A') != inverted;
    pattern.Append(odd ? NumberSetA[digit(k)] : NumberSetB[digit(k)]);
  }
  pattern.Append(kUpcEEndGuard);
}

std::u16string ExpandUpcE(std::u16string_view e) {
  // e: number system, d1..d6, check digit; the last of the six says where the zeros went.
  const std::u16string_view d = e.substr(1, 6);
  std::u16string manufacturer, product;
  switch (d[5]) {
    case u'0':
    case u'1':
    case u'2':
      manufacturer = std::u16string(d.substr(0, 2)) + d[5] + u"00";
      product = u"00" + std::u16string(d.substr(2, 3));
      break;
    case u'3':
      manufacturer = std::u16string(d.substr(0, 3)) + u"00";
      product = u"000" + std::u16string(d.substr(3, 2));
      break;
    case u'4':
      manufacturer = std::u16string(d.substr(0, 4)) + u"0";
      product = u"0000" + std::u16string(1, d[4]);
      break;
    default:
      manufacturer = std::u16string(d.substr(0, 5));
      product = u"0000" + std::u16string(1, d[5]);
      break;
  }
  return std::u16string(1, e[0]) + manufacturer + product + e[7];
}

std::optional<std::u16string> SuppressUpcA(std::u16string_view a, std::string* why) {
  if (a[0] != u'0' && a[0] != u'1') {
    *why = "un UPC-E ha sistema di numerazione 0 (o 1), non " + std::string(1, char(a[0]));
    return std::nullopt;
  }
  const std::u16string_view m = a.substr(1, 5);  // manufacturer
  const std::u16string_view p = a.substr(6, 5);  // product
  std::u16string six;
  if (m.substr(3, 2) == u"00" && m[2] <= u'2' && p.substr(0, 2) == u"00") {
    six = std::u16string(m.substr(0, 2)) + std::u16string(p.substr(2, 3)) + m[2];
  } else if (m.substr(3, 2) == u"00" && m[2] > u'2' && p.substr(0, 3) == u"000") {
    six = std::u16string(m.substr(0, 3)) + std::u16string(p.substr(3, 2)) + u'3';
  } else if (m[4] == u'0' && m[3] != u'0' && p.substr(0, 4) == u"0000") {
    six = std::u16string(m.substr(0, 4)) + p[4] + u'4';
  } else if (m[4] != u'0' && p.substr(0, 4) == u"0000" && p[4] >= u'5') {
    six = std::u16string(m) + p[4];
  } else {
    const std::string ms(m.begin(), m.end()), ps(p.begin(), p.end());
    *why = "il produttore " + ms + " con il prodotto " + ps +
           " non si comprime in UPC-E (servono produttore con 00 in fondo e prodotto fino a 999, "
           "o altri zeri come vuole una delle quattro regole)";
    return std::nullopt;
  }
  return std::u16string(1, a[0]) + six + a[11];
}

}  // namespace codicebarre
