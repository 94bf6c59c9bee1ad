#include "engine/code128.h"

#include <array>
#include <limits>
#include <string_view>

namespace codicebarre::code128 {
namespace {

// ISO/IEC 15417, table 1: bar, space, bar, space, bar, space widths of values 0-105, and the stop
// character with its final bar.
constexpr std::array<std::string_view, 107> kWidths{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

enum Set { A = 0, B = 1, C = 2 };
constexpr int kShift = 98;
constexpr int kCodeC = 99;
constexpr int kCodeB = 100;  // in set C: CODE B; in set A: CODE B
constexpr int kCodeA = 101;
constexpr int kFnc1Value = 102;
constexpr int kStartA = 103;
constexpr int kStop = 106;

bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}
bool InA(int c) {
  return c == kFnc1 || (c >= 0 && c <= 95);
}
bool InB(int c) {
  return c == kFnc1 || (c >= 32 && c <= 127);
}

int ValueIn(Set set, int c) {
  if (c == kFnc1) return kFnc1Value;
  if (set == A) return c >= 32 ? c - 32 : c + 64;
  return c - 32;
}

int SwitchTo(Set to) {
  return to == A ? kCodeA : to == B ? kCodeB : kCodeC;
}

// How a position is left in a set: its characters encoded there, one shifted, or a switch.
enum class Step { Single, Pair, Shifted, Switch };

}  // namespace

std::vector<int> Codewords(std::span<const int> input) {
  // cost[i][s]: the fewest characters for input[i..] when set s is current. Staying in a set
  // needs cost at i+1 or i+2; a switch costs one and is never worth making twice in a row, so
  // each position is settled from the costs of staying.
  const std::size_t n = input.size();
  constexpr int kNone = std::numeric_limits<int>::max() / 4;
  std::vector<std::array<int, 3>> cost(n + 1, {0, 0, 0});
  std::vector<std::array<Step, 3>> step(n + 1);
  std::vector<std::array<Set, 3>> next(n + 1);
  for (std::size_t i = n; i-- > 0;) {
    const int c = input[i];
    std::array<int, 3> stay{kNone, kNone, kNone};
    std::array<Step, 3> how{};
    if (c == kFnc1) {
      stay[C] = 1 + cost[i + 1][C];
      how[C] = Step::Single;
    } else if (i + 1 < n && IsDigit(c) && IsDigit(input[i + 1])) {
      stay[C] = 1 + cost[i + 2][C];
      how[C] = Step::Pair;
    }
    for (Set s : {A, B}) {
      const bool here = s == A ? InA(c) : InB(c);
      const bool there = s == A ? InB(c) : InA(c);
      if (here) {
        stay[s] = 1 + cost[i + 1][s];
        how[s] = Step::Single;
      } else if (there) {
        stay[s] = 2 + cost[i + 1][s];
        how[s] = Step::Shifted;
      }
    }
    for (Set s : {A, B, C}) {
      cost[i][s] = stay[s];
      step[i][s] = how[s];
      for (Set t : {A, B, C})
        if (t != s && stay[t] + 1 < cost[i][s]) {
          cost[i][s] = stay[t] + 1;
          step[i][s] = Step::Switch;
          next[i][s] = t;
        }
    }
  }

  Set set = C;
  for (Set s : {B, A})
    if (cost[0][s] < cost[0][set]) set = s;
  std::vector<int> out{kStartA + set};
  for (std::size_t i = 0; i < n;) {
    switch (step[i][set]) {
      case Step::Switch:
        set = next[i][set];
        out.push_back(SwitchTo(set));
        continue;  // the same position, now in the new set
      case Step::Pair:
        out.push_back((input[i] - '0') * 10 + (input[i + 1] - '0'));
        i += 2;
        break;
      case Step::Shifted:
        out.push_back(kShift);
        out.push_back(ValueIn(set == A ? B : A, input[i]));
        ++i;
        break;
      case Step::Single:
        out.push_back(set == C ? kFnc1Value : ValueIn(set, input[i]));
        ++i;
        break;
    }
  }
  long sum = out[0];
  for (std::size_t i = 1; i < out.size(); ++i) sum += static_cast<long>(i) * out[i];
  out.push_back(static_cast<int>(sum % 103));
  out.push_back(kStop);
  return out;
}

std::vector<int> Widths(std::span<const int> codewords) {
  std::vector<int> out;
  for (int value : codewords)
    for (char w : kWidths.at(static_cast<std::size_t>(value))) out.push_back(w - '0');
  return out;
}

int SymbolModules(std::span<const int> codewords) {
  int modules = 0;
  for (int w : Widths(codewords)) modules += w;
  return modules;
}

}  // namespace codicebarre::code128
