// GS1 DataBar Omnidirectional, Truncated, Stacked and Stacked Omnidirectional: a GTIN-14 in four
// data characters and two finder patterns (ISO/IEC 24724), drawn in the GS1 geometry.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/drawing_units.h"
#include "engine/gs1_symbols.h"
#include "engine/symbology/rows.h"

namespace codicebarre {
namespace {

// C(n, r), 0 when r is out of range.
long long Choose(int n, int r) {
  if (r < 0 || r > n) return 0;
  long long v = 1;
  for (int i = 1; i <= r; ++i) v = v * (n - r + i) / i;
  return v;
}

// The widths of `count` elements of n modules together, each at most widest, numbered `value` in
// the order ISO/IEC 24724 gives them; anyNarrow false asks for at least one element of 1 module.
template <std::size_t kCount>
std::array<int, kCount> ElementWidths(long long value, int n, int widest, bool anyNarrow) {
  constexpr int count = static_cast<int>(kCount);
  std::array<int, kCount> w{};
  unsigned narrowSoFar = 0;  // bit per element: this one is narrow
  int e = 0;
  for (; e < count - 1; ++e) {
    int width = 1;
    long long sub = 0;
    narrowSoFar |= 1u << e;
    for (;; ++width, narrowSoFar &= ~(1u << e)) {
      const int left = count - e - 1;  // elements after this one
      sub = Choose(n - width - 1, left - 1);
      if (!anyNarrow && narrowSoFar == 0 && n - width - left >= left)
        sub -= Choose(n - width - left - 1, left - 1);
      if (left > 1) {
        long long over = 0;
        for (int most = n - width - (left - 1); most > widest; --most)
          over += Choose(n - width - most - 1, left - 2);
        sub -= over * left;
      } else if (n - width > widest) {
        --sub;
      }
      value -= sub;
      if (value < 0 || width >= n) break;  // the last: a value out of range ends here
    }
    value += sub;
    n -= width;
    w[static_cast<std::size_t>(e)] = width;
  }
  w[static_cast<std::size_t>(e)] = n;
  return w;
}

// A data character's group: its first value, modules and widest element of the odd and even
// elements, and the count of even (outside characters) or odd (inside) combinations.
struct Group {
  int First, OddModules, EvenModules, OddWidest, EvenWidest, Combinations;
};
constexpr Group kOutside[] = {{0, 12, 4, 8, 1, 1},
                              {161, 10, 6, 6, 3, 10},
                              {961, 8, 8, 4, 5, 34},
                              {2015, 6, 10, 3, 6, 70},
                              {2715, 4, 12, 1, 8, 126}};
constexpr Group kInside[] = {
    {0, 5, 10, 2, 7, 4}, {336, 7, 8, 4, 5, 20}, {1036, 9, 6, 6, 3, 48}, {1516, 11, 4, 8, 1, 81}};

// The eight widths of a data character, odd and even elements alternating from an odd one.
std::array<int, 8> DataCharacter(int value, bool outside) {
  const std::span<const Group> groups = outside ? std::span<const Group>(kOutside) : kInside;
  std::size_t g = 0;
  while (g + 1 < groups.size() && value >= groups[g + 1].First) ++g;
  const Group& k = groups[g];
  const int v = value - k.First;
  const int odd = outside ? v / k.Combinations : v % k.Combinations;
  const int even = outside ? v % k.Combinations : v / k.Combinations;
  const auto o = ElementWidths<4>(odd, k.OddModules, k.OddWidest, outside);
  const auto e = ElementWidths<4>(even, k.EvenModules, k.EvenWidest, !outside);
  return {o[0], e[0], o[1], e[1], o[2], e[2], o[3], e[3]};
}

constexpr int kFinders[9][5] = {{3, 8, 2, 1, 1}, {3, 5, 5, 1, 1}, {3, 3, 7, 1, 1},
                                {3, 1, 9, 1, 1}, {2, 7, 4, 1, 1}, {2, 5, 6, 1, 1},
                                {2, 3, 8, 1, 1}, {1, 5, 7, 1, 1}, {1, 3, 9, 1, 1}};

// The 46 elements of the symbol from its light guard: the GTIN-14's first 13 digits.
std::array<int, 46> OmniElements(std::string_view digits13) {
  long long value = 0;
  for (char c : digits13) value = value * 10 + (c - '0');
  const long long left = value / 4537077, right = value % 4537077;
  const int data[4] = {static_cast<int>(left / 1597), static_cast<int>(left % 1597),
                       static_cast<int>(right / 1597), static_cast<int>(right % 1597)};
  std::array<std::array<int, 8>, 4> chars;
  for (std::size_t i = 0; i < 4; ++i) chars[i] = DataCharacter(data[i], i % 2 == 0);
  // The checksum: the widths of the four characters in their own order, weighted 3^k mod 79.
  int check = 0;
  int weight = 1;
  for (const auto& c : chars)
    for (int w : c) {
      check = (check + w * weight) % 79;
      weight = weight * 3 % 79;
    }
  if (check >= 8) ++check;
  if (check >= 72) ++check;
  std::array<int, 46> el{};
  el[0] = el[1] = el[44] = el[45] = 1;
  for (int j = 0; j < 8; ++j) {
    el[static_cast<std::size_t>(2 + j)] = chars[0][static_cast<std::size_t>(j)];
    el[static_cast<std::size_t>(15 + j)] = chars[1][static_cast<std::size_t>(7 - j)];
    el[static_cast<std::size_t>(23 + j)] = chars[3][static_cast<std::size_t>(j)];
    el[static_cast<std::size_t>(36 + j)] = chars[2][static_cast<std::size_t>(7 - j)];
  }
  for (int j = 0; j < 5; ++j) {
    el[static_cast<std::size_t>(10 + j)] = kFinders[check / 9][j];
    el[static_cast<std::size_t>(31 + j)] = kFinders[check % 9][4 - j];
  }
  return el;
}

// GS1 DataBar Limited: a GTIN-14 of indicator 0 or 1 in two data characters of 14 elements and
// 26 modules, with a check character of 18 modules between them.
struct LimitedGroup {
  long long First;
  int OddModules, EvenModules, OddWidest, EvenWidest, EvenCombinations;
};
constexpr LimitedGroup kLimited[] = {{0, 17, 9, 6, 3, 28},          {183064, 13, 13, 5, 4, 728},
                                     {820064, 9, 17, 3, 6, 6454},   {1000776, 15, 11, 5, 4, 203},
                                     {1491021, 11, 15, 4, 5, 2408}, {1979845, 19, 7, 8, 1, 1},
                                     {1996939, 7, 19, 1, 8, 16632}};

// The 89 check characters, their 14 widths each, numbered by the checksum.
constexpr const char* kLimitedChecks[89] = {
    "11111111113311", "11111111123211", "11111111133111", "11111112113211", "11111112123111",
    "11111113113111", "11111211113211", "11111211123111", "11111212113111", "11111311113111",
    "11121111113211", "11121111123111", "11121112113111", "11121211113111", "11131111113111",
    "12111111113211", "12111111123111", "12111112113111", "12111211113111", "12121111113111",
    "13111111113111", "11111111212311", "11111111222211", "11111111232111", "11111112212211",
    "11111112222111", "11111113212111", "11111211212211", "11111211222111", "11111212212111",
    "11111311212111", "11121111212211", "11121111222111", "11121112212111", "11121211212111",
    "11131111212111", "12111111212211", "12111111222111", "12111112212111", "12111211212111",
    "12121111212111", "13111111212111", "11111111311311", "11111111321211", "11111112311211",
    "11121111311211", "12111111311211", "11111121112311", "11111121122211", "11111121132111",
    "11111122112211", "11121121112211", "11121121122111", "11121122112111", "11121221112111",
    "11131121112111", "12111121112211", "12111121122111", "12121121112111", "11112111112311",
    "11112111122211", "11112111132111", "11112112112211", "11112112122111", "11112211112211",
    "12112111112211", "12112111122111", "12112112112111", "12112211112111", "12122111112111",
    "13112111112111", "11211111112311", "11211111122211", "11211111132111", "11211112112211",
    "11211112122111", "11211113112111", "11211211112211", "11211211122111", "11221111112211",
    "21111111122211", "21111111132111", "21111112112211", "21111112122111", "21111113112111",
    "21111211122111", "21111212112111", "21121111122111", "21111111221211",
};

std::array<int, 14> LimitedCharacter(long long value) {
  std::size_t g = 0;
  while (g + 1 < std::size(kLimited) && value >= kLimited[g + 1].First) ++g;
  const LimitedGroup& k = kLimited[g];
  const long long v = value - k.First;
  const auto o = ElementWidths<7>(v / k.EvenCombinations, k.OddModules, k.OddWidest, true);
  const auto e = ElementWidths<7>(v % k.EvenCombinations, k.EvenModules, k.EvenWidest, false);
  std::array<int, 14> w{};
  for (std::size_t i = 0; i < 7; ++i) {
    w[2 * i] = o[i];
    w[2 * i + 1] = e[i];
  }
  return w;
}

// The 46 elements from the light guard: the GTIN-14's first 13 digits, its indicator 0 or 1.
std::array<int, 46> LimitedElements(std::string_view digits13) {
  long long value = 0;
  for (char c : digits13) value = value * 10 + (c - '0');
  const std::array<int, 14> left = LimitedCharacter(value / 2013571);
  const std::array<int, 14> right = LimitedCharacter(value % 2013571);
  // The checksum: the 28 widths weighted 3^k mod 89.
  int check = 0;
  int weight = 1;
  for (const auto* c : {&left, &right})
    for (int w : *c) {
      check = (check + w * weight) % 89;
      weight = weight * 3 % 89;
    }
  std::array<int, 46> el{};
  el[0] = el[1] = el[44] = el[45] = 1;
  for (std::size_t j = 0; j < 14; ++j) {
    el[2 + j] = left[j];
    el[16 + j] = kLimitedChecks[check][j] - '0';
    el[30 + j] = right[j];
  }
  return el;
}

// GS1 DataBar Expanded: the element string in data characters of 12 bits, 8 elements and 17
// modules each, two to a finder pattern, after a check character.
struct ExpandedGroup {
  int First, OddModules, EvenModules, OddWidest, EvenWidest, EvenCombinations;
};
constexpr ExpandedGroup kExpanded[] = {{0, 12, 5, 7, 2, 4},
                                       {348, 10, 7, 5, 4, 20},
                                       {1388, 8, 9, 4, 5, 52},
                                       {2948, 6, 11, 3, 6, 104},
                                       {3988, 4, 13, 1, 8, 204}};

std::array<int, 8> ExpandedCharacter(int value) {
  std::size_t g = 0;
  while (g + 1 < std::size(kExpanded) && value >= kExpanded[g + 1].First) ++g;
  const ExpandedGroup& k = kExpanded[g];
  const int v = value - k.First;
  const auto o = ElementWidths<4>(v / k.EvenCombinations, k.OddModules, k.OddWidest, false);
  const auto e = ElementWidths<4>(v % k.EvenCombinations, k.EvenModules, k.EvenWidest, true);
  return {o[0], e[0], o[1], e[1], o[2], e[2], o[3], e[3]};
}

// The six finder patterns A to F; an even number in a sequence is the pattern reversed.
constexpr int kExpandedFinders[6][5] = {{1, 8, 4, 1, 1}, {3, 6, 4, 1, 1}, {3, 4, 6, 1, 1},
                                        {3, 2, 8, 1, 1}, {2, 6, 5, 1, 1}, {2, 2, 9, 1, 1}};
// The finder patterns of a symbol of 2 to 11 of them: 1 is A, 2 A reversed, 3 B, ... 12 F
// reversed.
constexpr int kFinderSequences[10][11] = {{1, 2},
                                          {1, 4, 3},
                                          {1, 6, 3, 8},
                                          {1, 10, 3, 8, 5},
                                          {1, 10, 3, 8, 7, 12},
                                          {1, 10, 3, 8, 9, 12, 11},
                                          {1, 2, 3, 4, 5, 6, 7, 8},
                                          {1, 2, 3, 4, 5, 6, 7, 10, 9},
                                          {1, 2, 3, 4, 5, 6, 7, 10, 11, 12},
                                          {1, 2, 3, 4, 5, 8, 7, 10, 9, 12, 11}};

constexpr std::size_t kMaxDataCharacters = 21;

// The bits of the binary string, most significant first.
struct BitString {
  std::vector<bool> Bits;
  void Put(unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) Bits.push_back((value >> i & 1) != 0);
  }
  void PutDigits(std::string_view digits) {  // three digits in 10 bits
    for (std::size_t i = 0; i + 2 < digits.size(); i += 3)
      Put(static_cast<unsigned>((digits[i] - '0') * 100 + (digits[i + 1] - '0') * 10 +
                                (digits[i + 2] - '0')),
          10);
  }
};

constexpr char kFnc1 = gs1::kGroupSeparator;
bool IsDigitChar(char c) {
  return c >= '0' && c <= '9';
}
bool IsNumericChar(char c) {
  return IsDigitChar(c) || c == kFnc1;
}
bool IsAlphanumericChar(char c) {
  return IsNumericChar(c) || (c >= 'A' && c <= 'Z') || c == '*' || c == ',' || c == '-' ||
         c == '.' || c == '/';
}
// The ISO/IEC 646 mode's characters of 8 bits, numbered from 232.
constexpr std::string_view kIsoPunctuation = "!\"%&'()*+,-./:;<=>?_ ";
bool IsIsoChar(char c) {
  return IsAlphanumericChar(c) || (c >= 'a' && c <= 'z') ||
         kIsoPunctuation.find(c) != std::string_view::npos;
}

enum class Encodation { Numeric, Alphanumeric, Iso };

// The general-purpose field: digits two in 7 bits, letters and punctuation in 5 to 8, with
// latches between the three modes. Returns the mode it ends in. shortLastDigit: a last digit
// alone may take 4 bits where the data then end with its data character (not when padding is to
// follow it: a reader takes 7 bits or more after it for a pair).
Encodation GeneralPurpose(std::string_view d, BitString& out, bool shortLastDigit) {
  const std::size_t n = d.size();
  auto run = [&](std::size_t i, bool (*in)(char)) {
    std::size_t j = i;
    while (j < n && in(d[j])) ++j;
    return j - i;
  };
  auto digitValue = [](char c) { return c == kFnc1 ? 10u : static_cast<unsigned>(c - '0'); };
  Encodation mode = Encodation::Numeric;
  for (std::size_t i = 0; i < n;) {
    const char c = d[i];
    if (mode == Encodation::Numeric) {
      if (i + 1 < n && IsNumericChar(c) && IsNumericChar(d[i + 1]) &&
          !(c == kFnc1 && d[i + 1] == kFnc1)) {
        out.Put(11 * digitValue(c) + digitValue(d[i + 1]) + 8, 7);
        i += 2;
      } else if (i + 1 == n && IsDigitChar(c)) {
        // A last digit alone: in 4 bits where they end a data character, else with FNC1.
        const std::size_t size = out.Bits.size();
        const std::size_t left = size < 36 ? 36 - size : (12 - size % 12) % 12;
        if (shortLastDigit && left >= 4 && left <= 6)
          out.Put(digitValue(c) + 1, 4);
        else
          out.Put(11 * digitValue(c) + 10 + 8, 7);
        ++i;
      } else {
        out.Put(0, 4);  // to alphanumeric
        mode = Encodation::Alphanumeric;
      }
      continue;
    }
    const std::size_t digits = run(i, IsNumericChar);
    if (c == kFnc1) {
      out.Put(15, 5);  // FNC1, back to numeric
      mode = Encodation::Numeric;
      ++i;
    } else if (mode == Encodation::Alphanumeric) {
      if (digits >= 6 || (digits >= 4 && i + digits == n)) {
        out.Put(0, 3);
        mode = Encodation::Numeric;
      } else if (!IsAlphanumericChar(c)) {
        out.Put(4, 5);  // to ISO/IEC 646
        mode = Encodation::Iso;
      } else if (IsDigitChar(c)) {
        out.Put(static_cast<unsigned>(c - '0' + 5), 5);
        ++i;
      } else if (c >= 'A' && c <= 'Z') {
        out.Put(static_cast<unsigned>(c - 'A' + 32), 6);
        ++i;
      } else {
        out.Put(static_cast<unsigned>(std::string_view("*,-./").find(c) + 58), 6);
        ++i;
      }
    } else {
      const std::size_t alnum = run(i, IsAlphanumericChar);
      if (digits >= 4 || (digits >= 2 && i + digits == n)) {
        out.Put(0, 3);
        mode = Encodation::Numeric;
      } else if (alnum >= 10 || (alnum >= 5 && i + alnum == n)) {
        out.Put(4, 5);  // to alphanumeric
        mode = Encodation::Alphanumeric;
      } else if (IsDigitChar(c)) {
        out.Put(static_cast<unsigned>(c - '0' + 5), 5);
        ++i;
      } else if (c >= 'A' && c <= 'Z') {
        out.Put(static_cast<unsigned>(c - 'A' + 64), 7);
        ++i;
      } else if (c >= 'a' && c <= 'z') {
        out.Put(static_cast<unsigned>(c - 'a' + 90), 7);
        ++i;
      } else {
        out.Put(static_cast<unsigned>(kIsoPunctuation.find(c) + 232), 8);
        ++i;
      }
    }
  }
  return mode;
}

std::string RestOf(const gs1::ElementString& s, std::size_t from) {
  gs1::ElementString rest;
  rest.Elements.assign(s.Elements.begin() + static_cast<std::ptrdiff_t>(from), s.Elements.end());
  return gs1::FNC1Data(rest);
}

long long Number(std::string_view digits) {
  long long v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

// The data characters' values of an element string: the encodation method GS1 gives the
// elements (a GTIN with a weight and a date, a price, or any data), then the general-purpose
// field and the padding. minimumCharacters: the least count of data characters; perRow: the
// characters in a row of a stacked symbol, or 0.
Error ExpandedData(const gs1::ElementString& s, std::size_t minimumCharacters, std::size_t perRow,
                   std::vector<int>* out) {
  const std::vector<gs1::Element>& e = s.Elements;
  BitString b;
  b.Put(0, 1);                 // no composite component
  std::size_t lengthBits = 0;  // where the two bits of the symbol's length go, or 0
  std::string general;
  const bool gtin = !e.empty() && e[0].Ai == "01" && e[0].Data.size() == 14;
  const bool measured = gtin && e[0].Data[0] == '9';  // the GTIN of a variable measure
  auto ai = [&](std::size_t i, std::string_view prefix) {
    return i < e.size() && e[i].Ai.size() == 4 && e[i].Ai.starts_with(prefix);
  };
  const std::string_view gtin12 =
      gtin ? std::string_view(e[0].Data).substr(1, 12) : std::string_view();
  const long long weight = measured && e.size() >= 2 && e[1].Data.size() == 6 &&
                                   std::all_of(e[1].Data.begin(), e[1].Data.end(), IsDigitChar)
                               ? Number(e[1].Data)
                               : -1;
  int dateIndex = e.size() == 2 ? 0 : -1;  // no date: 38400 in the date's 16 bits
  if (e.size() == 3)
    for (int k = 0; k < 4; ++k)
      if (e[2].Ai == std::string{'1', static_cast<char>('1' + 2 * k)}) dateIndex = k;
  if (measured && e.size() == 2 && e[1].Ai == "3103" && weight >= 0 && weight <= 32767) {
    b.Put(0b0100, 4);  // (01) and a weight in kilograms of 3 decimals
    b.PutDigits(gtin12);
    b.Put(static_cast<unsigned>(weight), 15);
  } else if (measured && e.size() == 2 && (e[1].Ai == "3202" || e[1].Ai == "3203") && weight >= 0 &&
             weight <= (e[1].Ai == "3202" ? 9999 : 22767)) {
    b.Put(0b0101, 4);  // (01) and a weight in pounds
    b.PutDigits(gtin12);
    b.Put(static_cast<unsigned>(weight + (e[1].Ai == "3203" ? 10000 : 0)), 15);
  } else if (measured && dateIndex >= 0 && (ai(1, "310") || ai(1, "320")) && weight >= 0 &&
             weight <= 99999 && (e.size() == 2 || e[2].Data.size() == 6)) {
    // (01), a weight and a date
    b.Put(0b0111, 4);
    b.Put(static_cast<unsigned>(dateIndex), 2);
    b.Put(ai(1, "320") ? 1 : 0, 1);
    b.PutDigits(gtin12);
    b.Put(static_cast<unsigned>((e[1].Ai[3] - '0') * 100000 + weight), 20);
    if (e.size() == 2) {
      b.Put(38400, 16);
    } else {
      const std::string& date = e[2].Data;
      b.Put(static_cast<unsigned>(Number(date.substr(0, 2)) * 384 +
                                  (Number(date.substr(2, 2)) - 1) * 32 + Number(date.substr(4, 2))),
            16);
    }
  } else if (measured && (ai(1, "392") || ai(1, "393")) && e[1].Ai[3] <= '3' &&
             (e[1].Ai[2] == '2' || e[1].Data.size() > 3)) {
    // (01) and a price, in any currency (392n) or in one named by its ISO 4217 number (393n)
    const bool currency = e[1].Ai[2] == '3';
    b.Put(currency ? 0b01101 : 0b01100, 5);
    lengthBits = b.Bits.size();
    b.Put(0, 2);
    b.PutDigits(gtin12);
    b.Put(static_cast<unsigned>(e[1].Ai[3] - '0'), 2);
    if (currency) b.Put(static_cast<unsigned>(Number(e[1].Data.substr(0, 3))), 10);
    general = RestOf(s, 1).substr(currency ? 7 : 4);
  } else if (gtin) {
    b.Put(1, 1);  // (01) and any other data
    lengthBits = b.Bits.size();
    b.Put(0, 2);
    b.Put(static_cast<unsigned>(e[0].Data[0] - '0'), 4);
    b.PutDigits(gtin12);
    general = RestOf(s, 1);
  } else {
    b.Put(0, 2);  // any data
    lengthBits = b.Bits.size();
    b.Put(0, 2);
    general = RestOf(s, 0);
  }
  for (char c : general)
    if (!IsIsoChar(c))
      return Error(std::string("il carattere «") + c + "» non si scrive in GS1 DataBar Expanded");
  const BitString field = b;
  Encodation mode = GeneralPurpose(general, b, true);
  std::size_t characters = std::max(minimumCharacters, (b.Bits.size() + 11) / 12);
  // Stacked: no last row of one character alone. The character more is padding: a last digit
  // then takes its 7 bits.
  if (perRow && (characters + 1) % perRow == 1) {
    b = field;
    mode = GeneralPurpose(general, b, false);
    characters = std::max(minimumCharacters, (b.Bits.size() + 11) / 12);
    if ((characters + 1) % perRow == 1) ++characters;
  }
  if (characters > kMaxDataCharacters)
    return Error("troppi dati per GS1 DataBar Expanded: servono " + std::to_string(characters) +
                 " caratteri di dati, al massimo " + std::to_string(kMaxDataCharacters));
  // Padding: a latch out of numeric mode where it fits, then 00100 over and over.
  const std::size_t total = characters * 12;
  if (mode == Encodation::Numeric && total - b.Bits.size() >= 4) b.Put(0, 4);
  for (std::size_t k = 0; b.Bits.size() < total; ++k) b.Bits.push_back(k % 5 == 2);
  if (lengthBits) {
    b.Bits[lengthBits] = (characters + 1) % 2 == 1;  // odd count of symbol characters
    b.Bits[lengthBits + 1] = characters + 1 > 14;
  }
  out->clear();
  for (std::size_t c = 0; c < characters; ++c) {
    int v = 0;
    for (std::size_t k = 0; k < 12; ++k) v = v * 2 + (b.Bits[c * 12 + k] ? 1 : 0);
    out->push_back(v);
  }
  return {};
}

// The blocks of the symbol: each a character, a finder pattern and a character reversed, 21
// elements (the last character of an odd count is 8 elements of no width). The check character
// comes first.
std::vector<std::array<int, 21>> ExpandedBlocks(const std::vector<int>& data) {
  const std::size_t characters = data.size() + 1;
  const std::size_t finders = (characters + 1) / 2;
  const int* sequence = kFinderSequences[finders - 2];
  std::vector<std::array<int, 8>> widths;
  widths.reserve(characters);
  widths.push_back({});
  int checksum = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    widths.push_back(ExpandedCharacter(data[i]));
    // The weights of a character: 3^k mod 211 from the place of its finder pattern and side in
    // the sequence of all twelve.
    const std::size_t at = i + 1;
    const int row = 2 * (sequence[at / 2] - 1) + static_cast<int>(at % 2) - 1;
    int weight = 1;
    for (int k = 0; k < row * 8; ++k) weight = weight * 3 % 211;
    for (int w : widths.back()) {
      checksum = (checksum + w * weight) % 211;
      weight = weight * 3 % 211;
    }
  }
  widths[0] = ExpandedCharacter(211 * (static_cast<int>(characters) - 4) + checksum);
  std::vector<std::array<int, 21>> blocks(finders);
  for (std::size_t f = 0; f < finders; ++f) {
    std::array<int, 21>& block = blocks[f];
    const int finder = sequence[f];
    const int* pattern = kExpandedFinders[(finder - 1) / 2];
    for (std::size_t j = 0; j < 8; ++j) block[j] = widths[2 * f][j];
    for (std::size_t j = 0; j < 5; ++j) block[8 + j] = pattern[finder % 2 == 1 ? j : 4 - j];
    if (2 * f + 1 < characters)
      for (std::size_t j = 0; j < 8; ++j) block[13 + j] = widths[2 * f + 1][7 - j];
  }
  return blocks;
}

// The modules of a row of elements from a light one: true for dark.
std::vector<bool> Modules(std::span<const int> elements, bool firstDark = false) {
  std::vector<bool> row;
  bool dark = firstDark;
  for (int w : elements) {
    row.insert(row.end(), static_cast<std::size_t>(w), dark);
    dark = !dark;
  }
  return row;
}

// A separator of the stacked omnidirectional symbol under or over a row: the row's complement,
// light in the four modules at either end; under the finder pattern (modules from..to), light
// under its bars and alternating dark and light from dark under each run of its spaces.
std::vector<bool> Separator(const std::vector<bool>& row, std::size_t from, std::size_t to) {
  std::vector<bool> sep(row.size(), false);
  for (std::size_t i = 4; i + 4 < row.size(); ++i) sep[i] = !row[i];
  bool next = true;
  for (std::size_t i = from; i < to; ++i) {
    sep[i] = !row[i] && next;
    next = row[i] || !next;
  }
  return sep;
}

// The separator of the stacked symbol between its rows: dark where both rows are light, light
// where both are dark, alternating where they differ.
std::vector<bool> MiddleSeparator(const std::vector<bool>& top, const std::vector<bool>& bottom) {
  std::vector<bool> sep(top.size(), false);
  bool previous = bottom[4];
  for (std::size_t i = 4; i + 4 < top.size(); ++i) {
    sep[i] = top[i] == bottom[i] ? !top[i] : !previous;
    previous = sep[i];
  }
  return sep;
}

// A row of an Expanded symbol: its modules, where its finder patterns start, and whether it
// reads from the left.
struct ExpandedRow {
  std::vector<bool> Dark;
  std::vector<std::size_t> Finders;
  bool LeftToRight = true;
  std::size_t WideGuard = 0;  // 1 when its light guard is 2 modules wide
};

// The rows of blocks, perRow blocks (two segments each) to a row. The second, fourth... row
// reads from the right when its blocks are even in number, unless it is a last row whose
// blocks missing are odd in number: that one reads from the left after a wider light guard.
std::vector<ExpandedRow> ExpandedRows(const std::vector<std::array<int, 21>>& blocks,
                                      std::size_t perRow) {
  const std::size_t count = blocks.size();
  std::vector<ExpandedRow> rows;
  for (std::size_t first = 0, r = 1; first < count; first += perRow, ++r) {
    const std::size_t end = std::min(count, first + perRow);
    const bool lastShort = end == count && r * perRow != count;
    ExpandedRow row;
    row.LeftToRight = perRow % 2 == 1 || r % 2 == 1 || (lastShort && (r * perRow - count) % 2 == 1);
    const bool wideGuard = row.LeftToRight && r % 2 == 0 && perRow % 2 == 0;
    row.WideGuard = wideGuard ? 1 : 0;
    std::vector<int> el{wideGuard ? 2 : 1, 1};
    std::size_t at = static_cast<std::size_t>(el[0] + el[1]);
    for (std::size_t k = 0; k < end - first; ++k) {
      const std::array<int, 21>& block = blocks[row.LeftToRight ? first + k : end - 1 - k];
      std::array<int, 21> b = block;
      if (!row.LeftToRight) std::reverse(b.begin(), b.end());
      std::size_t finder = at;
      for (std::size_t j = 0; j < 8; ++j) finder += static_cast<std::size_t>(b[j]);
      row.Finders.push_back(finder);
      for (int w : b) at += static_cast<std::size_t>(w);
      el.insert(el.end(), b.begin(), b.end());
    }
    el.insert(el.end(), {1, 1});
    // The colour of the row's first element: that of its first block's first element, dark
    // for a block of odd number.
    const std::size_t lead = row.LeftToRight ? first : end - 1;
    row.Dark = Modules(el, lead % 2 == 1);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The separator over or under a row of an Expanded Stacked symbol: the row's complement, light
// in its first and last four modules (five first after a wide guard); under a finder pattern, no
// two dark modules side by side, alternating in the row's reading direction.
std::vector<bool> ExpandedSeparator(const ExpandedRow& row) {
  const std::size_t w = row.Dark.size();
  std::vector<bool> sep(w, false);
  for (std::size_t i = 4 + row.WideGuard; i + 4 < w; ++i) sep[i] = !row.Dark[i];
  for (std::size_t finder : row.Finders) {
    const std::size_t k = row.LeftToRight ? finder : finder - 1;
    if (row.LeftToRight) {
      for (std::size_t i = 0; i < 15; ++i)
        if (sep[k + i - 1] && sep[k + i]) sep[k + i] = false;
    } else {
      for (std::size_t i = 15; i-- > 0;)
        if (sep[k + i + 1] && sep[k + i]) sep[k + i] = false;
    }
  }
  return sep;
}

enum class Form { Omni, Truncated, Stacked, StackedOmni, Limited, Expanded, ExpandedStacked };

// A row of modules and its height in modules.
struct Band {
  std::vector<bool> Dark;
  double Height;
};

// The rows of the symbol, top first; barHeight the height of a one-row symbol, or nothing for
// GS1's.
std::vector<Band> Bands(Form form, const Gs1Content& content, std::size_t segments,
                        std::optional<double> barHeight) {
  if (form == Form::Limited)
    return {{Modules(LimitedElements(std::string_view(content.Encoded).substr(0, 13))),
             barHeight.value_or(10)}};
  if (form == Form::Expanded || form == Form::ExpandedStacked) {
    gs1::ElementString s;
    std::vector<int> data;
    if (gs1::ParseElementString(gs1::kGroupSeparator + content.Encoded, &s) ||
        ExpandedData(s, 3, form == Form::ExpandedStacked ? segments : 0, &data))
      return {};  // the content was read by ReadExpanded, which refuses the same
    const std::vector<std::array<int, 21>> blocks = ExpandedBlocks(data);
    const std::size_t perRow = form == Form::Expanded ? blocks.size() : segments / 2;
    const std::vector<ExpandedRow> rows = ExpandedRows(blocks, perRow);
    const double n = static_cast<double>(rows.size());
    const double row = barHeight ? std::max(1.0, (*barHeight - 3 * (n - 1)) / n) : 34;
    std::vector<Band> bands;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r > 0) {
        const std::size_t w = rows[0].Dark.size();
        std::vector<bool> checker(w, false);
        for (std::size_t i = 5; i + 4 < w; i += 2) checker[i] = true;
        bands.push_back({ExpandedSeparator(rows[r - 1]), 1});
        bands.push_back({std::move(checker), 1});
        bands.push_back({ExpandedSeparator(rows[r]), 1});
      }
      bands.push_back({rows[r].Dark, row});
    }
    return bands;
  }
  const std::string_view digits13 = std::string_view(content.Encoded).substr(0, 13);
  const std::array<int, 46> el = OmniElements(digits13);
  const std::vector<bool> whole = Modules(el);
  if (form == Form::Omni || form == Form::Truncated)
    return {{whole, barHeight.value_or(form == Form::Omni ? 33 : 13)}};
  // Two rows of 50 modules: the left half with a dark-light guard after it, the right half with
  // one before it.
  std::vector<bool> top(whole.begin(), whole.begin() + 48);
  top.insert(top.end(), {true, false});
  std::vector<bool> bottom{true, false};
  bottom.insert(bottom.end(), whole.begin() + 48, whole.end());
  if (form == Form::Stacked) {
    const double k = barHeight ? *barHeight / 13 : 1;
    return {{top, 5 * k}, {MiddleSeparator(top, bottom), 1 * k}, {bottom, 7 * k}};
  }
  std::vector<bool> checker(50, false);
  for (std::size_t i = 5; i < 46; i += 2) checker[i] = true;
  const double row = barHeight ? std::max(1.0, (*barHeight - 3) / 2) : 33;
  return {{top, row},
          {Separator(top, 18, 33), 1},
          {checker, 1},
          {Separator(bottom, 17, 32), 1},
          {bottom, row}};
}

// The OCR-B line centred on [0, width), its digits 6X high below top, narrowed to fit. Returns
// its bottom.
double AddLine(Drawing& d, const std::string& text, double width, double top) {
  constexpr double kHeight = 6;
  const gfx::GlyphOutline& eight = gfx::OutlineOf(gfx::Typeface::OcrB, U'8');
  double inkTop = 0, inkBottom = 0;
  for (const gfx::PathStep& step : eight.Path)
    for (double y : step.y) {
      inkTop = std::min(inkTop, y);
      inkBottom = std::max(inkBottom, y);
    }
  GlyphRun run;
  run.Face = gfx::Typeface::OcrB;
  double advance = 0;
  for (char c : text) {
    run.Text += static_cast<char16_t>(static_cast<unsigned char>(c));
    advance += gfx::OutlineOf(gfx::Typeface::OcrB, static_cast<unsigned char>(c)).Advance;
  }
  run.Size = kHeight / (inkBottom - inkTop);
  if (advance > 0) run.Size = std::min(run.Size, width / advance);
  run.X = width / 2 - advance * run.Size / 2;
  run.Baseline = top - inkTop * run.Size;
  d.Glyphs.push_back(std::move(run));
  return top + (inkBottom - inkTop) * run.Size;
}

constexpr double kMargin = 1;  // light modules beside the guards' own light module
constexpr double kLimitedTrailing = 5;

Error ReadGtin(std::string_view name, std::string_view typed, Gs1Content* out) {
  const std::string what(name);
  std::string digits(typed);
  if (!typed.empty() && (typed[0] == '(' || typed[0] == '[')) {
    gs1::ElementString s;
    if (Error error = gs1::ParseElementString(typed, &s)) return error;
    if (s.Elements.size() != 1 || s.Elements[0].Ai != "01")
      return Error(what + ": porta solo il GTIN (01), senza altri AI");
    digits = s.Elements[0].Data;
  }
  for (char c : digits)
    if (c < '0' || c > '9')
      return Error(what + ": sono ammesse solo cifre, contiene «" + std::string(1, c) + "»");
  if (digits.size() == 13) digits.insert(digits.begin(), '0');  // a GTIN-13
  if (digits.size() != 14)
    return Error(what + ": servono le 13 cifre di un GTIN-13 o le 14 di un GTIN-14, ce ne sono " +
                 std::to_string(typed.size()));
  const int expected = gs1::Mod10CheckDigit(std::string_view(digits).substr(0, 13));
  if (digits[13] - '0' != expected)
    return Error(what + ": cifra di controllo errata: l'ultima cifra dovrebbe essere " +
                 std::to_string(expected) + ", non " + std::string(1, digits[13]));
  out->Encoded = digits;
  out->HumanReadable = "(01)" + digits;
  out->ElementString = out->HumanReadable;
  return {};
}

Error Paint(Form form, const SymbolSettings& s, const Gs1Content& c, std::size_t segments,
            bool exact, Drawing* out) {
  const bool vector = exact && s.ModuleMm.has_value();
  const double dots = std::floor(s.ModuleWidth);
  if (!(s.Dpi > 0)) return Error("risoluzione non valida");
  if (!vector && !(dots >= 1)) return Error("il modulo è più stretto di un punto");
  const double moduleMm = vector ? *s.ModuleMm : dots * 25.4 / s.Dpi;
  if (!(moduleMm > 0)) return Error("il modulo è più stretto di un punto");
  std::optional<double> height;
  if (exact && s.HeightMm)
    height = *s.HeightMm / moduleMm;
  else if (s.BarHeight && dots >= 1)
    height = *s.BarHeight / dots;
  if (height && !(*height > 0)) return Error("altezza delle barre non valida");
  const std::vector<Band> bands = Bands(form, c, segments, height);
  if (bands.empty()) return Error("GS1 DataBar Expanded: contenuto non valido");
  // DataBar Limited: five light modules after its right guard.
  const double right = form == Form::Limited ? kLimitedTrailing : kMargin;
  const double width = static_cast<double>(bands[0].Dark.size()) + kMargin + right;
  double bottom = 0;
  for (const Band& b : bands) bottom += b.Height;
  Result<Drawing> started = ModuleDrawing(s, std::max(dots, 1.0), moduleMm, width, bottom + 8);
  if (!started) return started.error();
  Drawing d = std::move(*started);
  double y = 0;
  for (const Band& b : bands) {
    for (std::size_t i = 0; i < b.Dark.size();) {
      std::size_t j = i;
      while (j < b.Dark.size() && b.Dark[j] == b.Dark[i]) ++j;
      if (b.Dark[i])
        d.Rects.push_back({Box{kMargin + static_cast<double>(i), y,
                               kMargin + static_cast<double>(j), y + b.Height},
                           bands.size() == 1});
      i = j;
    }
    y += b.Height;
  }
  d.Height = AddLine(d, c.HumanReadable, width, bottom + 1) + 1;
  *out = std::move(d);
  return {};
}

template <Form kForm>
Error PaintForm(const SymbolSettings& settings, const Gs1Options& options,
                const Gs1Content& content, bool exact, Drawing* out) {
  const int segments = options.Segments;
  if (segments < 2 || segments > 22 || segments % 2 != 0)
    return Error(
        "DataBar Expanded Stacked: i segmenti per riga sono un numero pari da 2 a 22, "
        "non " +
        std::to_string(segments));
  return Paint(kForm, settings, content, static_cast<std::size_t>(segments), exact, out);
}

Error ReadContent(const char* name, std::string_view typed, Gs1Content* out) {
  Gs1Content content;
  if (Error error = ReadGtin(name, typed, &content)) return error;
  *out = std::move(content);
  return {};
}

template <const char* kName>
Error ReadForm(std::string_view typed, const Gs1Options&, Gs1Content* out) {
  return ReadContent(kName, typed, out);
}

constexpr char kLimitedName[] = "DataBar Limited";
constexpr char kExpandedName[] = "DataBar Exp.";
constexpr char kExpandedStackedName[] = "DataBar Exp.St.";

// DataBar Limited: a GTIN-14 of indicator 0 or 1 (a GTIN-13 is indicator 0).
Error ReadLimited(std::string_view typed, const Gs1Options&, Gs1Content* out) {
  Gs1Content content;
  if (Error error = ReadGtin(kLimitedName, typed, &content)) return error;
  if (content.Encoded[0] != '0' && content.Encoded[0] != '1')
    return Error(std::string(kLimitedName) +
                 ": porta solo un GTIN-14 di indicatore 0 o 1 (la prima cifra), non " +
                 content.Encoded[0]);
  *out = std::move(content);
  return {};
}

// DataBar Expanded: an element string (or a GTIN alone, as (01)) whose characters the symbol
// writes, in at most 21 data characters.
template <const char* kName, bool kStacked>
Error ReadExpanded(std::string_view typed, const Gs1Options& options, Gs1Content* out) {
  const std::string what(kName);
  std::string text(typed);
  if (!text.empty() && std::all_of(text.begin(), text.end(), IsDigitChar)) {
    Gs1Content gtin;
    if (Error error = ReadGtin(kName, typed, &gtin)) return error;
    text = gtin.ElementString;
  }
  gs1::ElementString s;
  if (Error error = gs1::ParseElementString(text, &s)) return Error(what + ": " + error.message());
  std::vector<int> data;
  // Stacked: a character more where the last row would hold one alone.
  const std::size_t perRow = kStacked ? static_cast<std::size_t>(std::max(options.Segments, 2)) : 0;
  if (Error error = ExpandedData(s, 3, perRow, &data)) return Error(what + ": " + error.message());
  Gs1Content content;
  content.Encoded = gs1::FNC1Data(s);
  content.ElementString = gs1::HumanReadable(s);
  content.HumanReadable = content.ElementString;
  *out = std::move(content);
  return {};
}

constexpr char kOmniName[] = "GS1 DataBar";
constexpr char kTruncatedName[] = "DataBar Trunc.";
constexpr char kStackedName[] = "DataBar Stack.";
constexpr char kStackedOmniName[] = "DataBar St.Omni";

// What the four forms' rows share: GS1's X of the retail point of sale, the guards' own light
// module as light margin, the (01) line.
constexpr KindRow DataBarRow(Symbology kind, const char* name, const char* option,
                             Gs1ContentRule read, Gs1Painter paint, const char* formats) {
  return KindRow{.Kind = kind,
                 .Name = name,
                 .Option = option,
                 .Range = {kNominalModuleMm, kMinModuleMm, kMaxModuleMm},
                 .ReadContent = read,
                 .Paint = paint,
                 .ThirteenDigitsWhole = true,
                 .Parts = kinds::Gs1Parts,
                 .ReaderFormats = formats,
                 .ReaderIdentifier = "]e0",
                 .ShowsElementString = true,
                 .LeastLeftMargin = 0,
                 .LeastRightMargin = 0,
                 .TakesSegments = kind == Symbology::DataBarExpandedStacked,
                 .OnLabels = true,
                 .LabelCut = LabelBarCut::None};
}

}  // namespace

namespace kinds {
const KindRow kDataBar = DataBarRow(Symbology::DataBar, kOmniName, "databar", ReadForm<kOmniName>,
                                    PaintForm<Form::Omni>, "DataBar");
const KindRow kDataBarTruncated =
    DataBarRow(Symbology::DataBarTruncated, kTruncatedName, "databar-truncated",
               ReadForm<kTruncatedName>, PaintForm<Form::Truncated>, "DataBar");
const KindRow kDataBarStacked =
    DataBarRow(Symbology::DataBarStacked, kStackedName, "databar-stacked", ReadForm<kStackedName>,
               PaintForm<Form::Stacked>, "DataBar");
const KindRow kDataBarStackedOmni =
    DataBarRow(Symbology::DataBarStackedOmni, kStackedOmniName, "databar-stacked-omni",
               ReadForm<kStackedOmniName>, PaintForm<Form::StackedOmni>, "DataBar");
const KindRow kDataBarLimited =
    DataBarRow(Symbology::DataBarLimited, kLimitedName, "databar-limited", ReadLimited,
               PaintForm<Form::Limited>, "DataBarLimited");
const KindRow kDataBarExpanded =
    DataBarRow(Symbology::DataBarExpanded, kExpandedName, "databar-expanded",
               ReadExpanded<kExpandedName, false>, PaintForm<Form::Expanded>, "DataBarExpanded");
const KindRow kDataBarExpandedStacked = DataBarRow(
    Symbology::DataBarExpandedStacked, kExpandedStackedName, "databar-expanded-stacked",
    ReadExpanded<kExpandedStackedName, true>, PaintForm<Form::ExpandedStacked>, "DataBarExpanded");
}  // namespace kinds

}  // namespace codicebarre
