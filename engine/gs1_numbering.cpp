#include "engine/gs1_numbering.h"

#include <algorithm>
#include <set>

#include "engine/gs1_ai.h"

namespace codicebarre::gs1 {
namespace {

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

Error NewGtin13s(std::string_view prefix, std::size_t count, const std::vector<std::string>& used,
                 std::vector<std::string>* out) {
  const std::string named = "prefisso aziendale «" + std::string(prefix) + "»";
  if (!AllDigits(prefix) || prefix.size() < 7 || prefix.size() > 12)
    return Error(named + ": servono da 7 a 12 cifre");
  if (prefix[0] == '2')
    return Error(named +
                 ": i prefissi da 20 a 29 sono numeri a circolazione limitata (peso "
                 "variabile, uso interno), non di un'azienda");
  if (prefix.starts_with("977") || prefix.starts_with("978") || prefix.starts_with("979"))
    return Error(named + ": 977, 978 e 979 sono di ISSN, ISBN e ISMN, non di un'azienda");
  if (prefix.starts_with("98") || prefix.starts_with("99"))
    return Error(named + ": 98 e 99 sono di buoni e coupon, non di un'azienda");
  if (count < 1) return Error("--count vuole almeno 1 numero");
  const std::size_t digits = 12 - prefix.size();  // of the item reference
  std::size_t capacity = 1;
  for (std::size_t i = 0; i < digits; ++i) capacity *= 10;
  std::set<std::size_t> taken;
  for (const std::string& entry : used) {
    const std::string e = Trimmed(entry);
    if (e.empty()) continue;
    std::string reference;
    if (AllDigits(e) && e.size() == digits) {
      reference = e;
    } else if (AllDigits(e) && (e.size() == 12 || e.size() == 13) && e.starts_with(prefix)) {
      if (e.size() == 13 && Mod10CheckDigit(std::string_view(e).substr(0, 12)) != e[12] - '0')
        return Error("numero usato «" + e + "»: cifra di controllo errata, dovrebbe essere " +
                     std::to_string(Mod10CheckDigit(std::string_view(e).substr(0, 12))));
      reference = e.substr(prefix.size(), digits);
    } else {
      return Error("numero usato «" + e + "»: non è un numero di articolo di " +
                   std::to_string(digits) + (digits == 1 ? " cifra" : " cifre") +
                   " né un GTIN-13 del " + named);
    }
    taken.insert(reference.empty() ? 0 : static_cast<std::size_t>(std::stoul(reference)));
  }
  const std::size_t left = capacity - taken.size();
  if (left < count)
    return Error("con il " + named + " ne restano " + std::to_string(left) + " liberi su " +
                 std::to_string(capacity) + ", non " + std::to_string(count));
  std::vector<std::string> gtins;
  for (std::size_t n = 0; n < capacity && gtins.size() < count; ++n) {
    if (taken.count(n)) continue;
    std::string reference = digits ? std::to_string(n) : "";
    reference.insert(0, digits - reference.size(), '0');
    const std::string body = std::string(prefix) + reference;
    gtins.push_back(body + static_cast<char>('0' + Mod10CheckDigit(body)));
  }
  *out = std::move(gtins);
  return {};
}

bool ReadUsedNumbers(std::istream& in, std::vector<std::string>* used) {
  std::string line;
  while (std::getline(in, line)) used->push_back(line.substr(0, line.find_first_of(";,\t")));
  return !in.bad();
}

}  // namespace codicebarre::gs1
