#include "engine/gs1_ai.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>

#include "engine/gs1_ai_table.h"
#include "engine/gs1_iso_codes.h"

namespace codicebarre::gs1 {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), IsDigit);
}

// One part of an AI's data, as the table's format writes it.
struct Part {
  char Set = 'N';  // N, X, Y, Z
  std::size_t Min = 0, Max = 0;
  bool Optional = false;
  std::string_view Checks;  // ":"-separated
};

std::vector<Part> PartsOf(std::string_view format) {
  std::vector<Part> parts;
  while (!format.empty()) {
    const std::size_t space = std::min(format.find(' '), format.size());
    std::string_view item = format.substr(0, space);
    format.remove_prefix(std::min(space + 1, format.size()));
    Part p;
    if (item.starts_with('[')) {
      p.Optional = true;
      item = item.substr(1, item.size() - 2);
    }
    p.Set = item[0];
    item.remove_prefix(1);
    const std::size_t colon = std::min(item.find(':'), item.size());
    std::string_view length = item.substr(0, colon);
    p.Checks = item.substr(std::min(colon + 1, item.size()));
    const bool variable = length.starts_with("..");
    if (variable) length.remove_prefix(2);
    std::size_t n = 0;
    for (char c : length) n = n * 10 + static_cast<std::size_t>(c - '0');
    p.Max = n;
    p.Min = variable ? 1 : n;
    parts.push_back(p);
  }
  return parts;
}

const AiRow* RowFor(std::string_view ai) {
  if (ai.size() < 2 || ai.size() > 4 || !AllDigits(ai)) return nullptr;
  for (const AiRow& row : AiTable()) {
    const std::size_t dash = row.Ais.find('-');
    const std::string_view first = row.Ais.substr(0, dash);
    const std::string_view last = dash == std::string_view::npos ? first : row.Ais.substr(dash + 1);
    if (ai.size() == first.size() && ai >= first && ai <= last) return &row;
  }
  return nullptr;
}

bool HasCheck(const Part& p, std::string_view check) {
  std::string_view rest = p.Checks;
  while (!rest.empty()) {
    const std::size_t colon = std::min(rest.find(':'), rest.size());
    if (rest.substr(0, colon) == check) return true;
    rest.remove_prefix(std::min(colon + 1, rest.size()));
  }
  return false;
}

// An AI matches a pattern of the table: the same AI, or "31nn", "310n" with any digit for n.
bool Matches(std::string_view pattern, std::string_view ai) {
  if (pattern.size() != ai.size()) return false;
  for (std::size_t i = 0; i < ai.size(); ++i)
    if (pattern[i] != 'n' && pattern[i] != ai[i]) return false;
  return true;
}

template <typename F>
void EachItem(std::string_view list, char separator, F f) {
  while (!list.empty()) {
    const std::size_t at = std::min(list.find(separator), list.size());
    f(list.substr(0, at));
    list.remove_prefix(std::min(at + 1, list.size()));
  }
}

// GS1's character set 82 (General Specifications, figure 7.11-1), in the order of its values.
constexpr std::string_view kCset82 =
    "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
// The character set 39 (figure 7.11-2) and the 32 check characters of the GMN (figure 7.11-3).
constexpr std::string_view kCset39 = "#-/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kCset32 = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

bool InCset82(char c) {
  return c != '\0' && kCset82.find(c) != std::string_view::npos;
}

bool InSet(char set, char c) {
  switch (set) {
    case 'N':
      return IsDigit(c);
    case 'Y':
      return c != '\0' && kCset39.find(c) != std::string_view::npos;
    case 'Z':
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '-' ||
             c == '_' || c == '=';
    default:
      return InCset82(c);
  }
}

// The whole UTF-8 character that starts at i, for a message.
std::string CharacterAt(std::string_view s, std::size_t i) {
  std::size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80 && n < 4) ++n;
  return std::string(s.substr(i, n));
}

std::size_t CountCharacters(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Named(std::string_view ai) {
  return "AI (" + std::string(ai) + ")";
}

std::string At(std::size_t position) {
  return " alla posizione " + std::to_string(position);
}

int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// A date: YYMMDD (day 00, the whole month, where zeroDay) or YYYYMMDD. Two-digit years are
// 2000-2099 here (GS1's sliding century window places them so until 2049).
Error CheckDate(std::string_view ai, std::string_view d, std::size_t position, bool zeroDay) {
  const bool four = d.size() == 8;
  const int year = four ? Number(d.substr(0, 4)) : 2000 + Number(d.substr(0, 2));
  const std::string_view md = d.substr(four ? 4 : 2);
  const int mm = Number(md.substr(0, 2));
  const int dd = Number(md.substr(2, 2));
  const std::string head = Named(ai) + ": data non valida «" + std::string(d) + "»" +
                           (position > 1 ? At(position) : std::string()) + ": ";
  if (mm < 1 || mm > 12) return Error(head + "il mese " + std::to_string(mm) + " non esiste");
  if (dd == 0 && !zeroDay)
    return Error(head + "il giorno 00 (il mese intero) non è ammesso in questo AI");
  static constexpr std::array<int, 12> kDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (dd > kDays[static_cast<std::size_t>(mm - 1)])
    return Error(head + "il giorno " + std::to_string(dd) + " non esiste in quel mese");
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (mm == 2 && dd == 29 && !leap) return Error(head + "il 29 febbraio in un anno non bisestile");
  return {};
}

// The GMN's pair of check characters (General Specifications, section 7.9.5): the characters'
// values in the set of 82 weighted by the primes from the right, modulo 1021, written in base 32.
std::string GmnCheckPair(std::string_view body) {
  static constexpr std::array<int, 23> kPrimes{2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37,
                                               41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83};
  int sum = 0;
  std::size_t k = 0;
  for (auto it = body.rbegin(); it != body.rend() && k < kPrimes.size(); ++it, ++k)
    sum += static_cast<int>(kCset82.find(*it)) * kPrimes[k];
  sum %= 1021;
  return {kCset32[static_cast<std::size_t>(sum / 32)], kCset32[static_cast<std::size_t>(sum % 32)]};
}

// The checks of one part of an AI's data; start is the part's first position (from 1), last
// whether it ends the data.
Error CheckPart(std::string_view ai, const Part& p, std::string_view v, std::size_t start,
                bool last) {
  const std::string name = Named(ai);
  if (HasCheck(p, "csum")) {
    const int expected = Mod10CheckDigit(v.substr(0, v.size() - 1));
    const int typed = v.back() - '0';
    if (expected != typed)
      return Error(name + ": cifra di controllo errata: " +
                   (last ? std::string("l'ultima cifra") : "la cifra" + At(start + v.size() - 1)) +
                   " dovrebbe essere " + std::to_string(expected) + ", non " +
                   std::to_string(typed));
  }
  if (HasCheck(p, "csumalpha")) {
    if (v.size() < 2 || v.size() > 25)
      return Error(name + ": servono da 2 a 25 caratteri con la coppia di controllo");
    const std::string pair = GmnCheckPair(v.substr(0, v.size() - 2));
    if (v.substr(v.size() - 2) != pair)
      return Error(name + ": coppia di controllo errata" + At(start + v.size() - 2) +
                   ": dovrebbe essere «" + pair + "», non «" + std::string(v.substr(v.size() - 2)) +
                   "»");
  }
  if (HasCheck(p, "key") || HasCheck(p, "keyoff1")) {
    // The GS1 Company Prefix opens the key: at least 4 digits (after the indicator digit).
    const std::size_t offset = HasCheck(p, "keyoff1") ? 1 : 0;
    for (std::size_t i = offset; i < offset + 4; ++i)
      if (i >= v.size() || !IsDigit(v[i]))
        return Error(name + ": il prefisso aziendale GS1 all'inizio vuole almeno 4 cifre" +
                     (i < v.size() ? ", contiene «" + CharacterAt(v, i) + "»" + At(start + i)
                                   : std::string(", il dato è troppo corto")));
  }
  if (HasCheck(p, "hasnondigit") && AllDigits(v))
    return Error(name + ": deve contenere almeno un carattere che non sia una cifra");
  if (HasCheck(p, "yymmd0") || HasCheck(p, "yymmdd") || HasCheck(p, "yyyymmdd"))
    return CheckDate(ai, v, start, HasCheck(p, "yymmd0"));
  auto range = [&](std::string_view what, int least, int most) -> Error {
    const int n = Number(v);
    if (n < least || n > most)
      return Error(name + ": " + std::string(what) + " «" + std::string(v) + "»" + At(start) +
                   " non valido: va da " + std::to_string(least) + " a " + std::to_string(most));
    return {};
  };
  if (HasCheck(p, "hhmi")) {
    const std::string head =
        Named(ai) + ": ora non valida «" + std::string(v) + "»" + At(start) + ": ";
    if (Number(v.substr(0, 2)) > 23) return Error(head + "le ore vanno da 00 a 23");
    if (Number(v.substr(2, 2)) > 59) return Error(head + "i minuti vanno da 00 a 59");
  }
  if (HasCheck(p, "hh")) return range("l'ora", 0, 23);
  if (HasCheck(p, "mi")) return range("il minuto", 0, 59);
  if (HasCheck(p, "ss")) return range("il secondo", 0, 59);
  if (HasCheck(p, "iso3166") && !IsCountryNumeric(v))
    return Error(name + ": «" + std::string(v) + "»" + At(start) +
                 " non è un codice numerico di paese ISO 3166");
  if (HasCheck(p, "iso3166999") && v != "999" && !IsCountryNumeric(v))
    return Error(name + ": «" + std::string(v) + "»" + At(start) +
                 " non è un codice numerico di paese ISO 3166 né 999");
  if (HasCheck(p, "iso3166alpha2") && !IsCountryAlpha2(v))
    return Error(name + ": «" + std::string(v) + "»" + At(start) +
                 " non è un codice di paese ISO 3166 di due lettere");
  if (HasCheck(p, "iso4217") && !IsCurrencyNumeric(v))
    return Error(name + ": «" + std::string(v) + "»" + At(start) +
                 " non è un codice numerico di valuta ISO 4217");
  if (HasCheck(p, "pcenc"))
    for (std::size_t i = 0; i < v.size(); ++i)
      if (v[i] == '%' &&
          (i + 2 >= v.size() || !std::isxdigit(static_cast<unsigned char>(v[i + 1])) ||
           !std::isxdigit(static_cast<unsigned char>(v[i + 2]))))
        return Error(name + ": «%»" + At(start + i) + " non è seguito da due cifre esadecimali");
  if (HasCheck(p, "yesno") && v != "0" && v != "1")
    return Error(name + ": vale 0 (no) o 1 (sì), non «" + std::string(v) + "»");
  if (HasCheck(p, "hyphen") && v != "-")
    return Error(name + ": alla posizione " + std::to_string(start) +
                 " può esserci solo «-» (temperatura sotto zero), non «" + std::string(v) + "»");
  if (HasCheck(p, "nonzero") && Number(v) == 0)
    return Error(name + ": «" + std::string(v) + "»" + At(start) + " non può essere zero");
  if (HasCheck(p, "zero") && v != "0")
    return Error(name + ": alla posizione " + std::to_string(start) + " va 0, non «" +
                 std::string(v) + "»");
  if (HasCheck(p, "winding") && v != "0" && v != "1" && v != "9")
    return Error(name + ": il senso di avvolgimento" + At(start) + " vale 0, 1 o 9, non «" +
                 std::string(v) + "»");
  if (HasCheck(p, "pieceoftotal")) {
    const int piece = Number(v.substr(0, 2)), total = Number(v.substr(2, 2));
    if (piece == 0 || total == 0 || piece > total)
      return Error(name + ": il pezzo «" + std::string(v.substr(0, 2)) + "» di «" +
                   std::string(v.substr(2, 2)) + "»" + At(start) +
                   " non è valido: da 01 al totale, che non è 00");
  }
  if (HasCheck(p, "nozeroprefix") && v.size() > 1 && v[0] == '0')
    return Error(name + ": non può cominciare con 0");
  if (HasCheck(p, "importeridx")) {
    const char c = v[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '-' || c == '_'))
      return Error(name + ": l'indice dell'importatore" + At(start) + " non ammette «" +
                   std::string(v) + "»: solo lettere, cifre, - e _");
  }
  if (HasCheck(p, "mediatype")) {
    const int n = Number(v);
    if (!((n >= 1 && n <= 10) || n >= 80))
      return Error(name + ": tipo di supporto «" + std::string(v) + "»" + At(start) +
                   " non valido: da 01 a 10 o da 80 a 99");
  }
  if (HasCheck(p, "iso5218") && v != "0" && v != "1" && v != "2" && v != "9")
    return Error(name + ": il sesso (ISO 5218) vale 0, 1, 2 o 9, non «" + std::string(v) + "»");
  if (HasCheck(p, "posinseqslash")) {
    const bool shape = v.size() == 3 && IsDigit(v[0]) && v[1] == '/' && IsDigit(v[2]);
    if (!shape || v[0] == '0' || v[0] > v[2])
      return Error(name +
                   ": scrivere la posizione nella sequenza come «1/2» (da 1 al totale), non «" +
                   std::string(v) + "»");
  }
  if (HasCheck(p, "latitude") && v > std::string_view("1800000000"))
    return Error(name + ": latitudine «" + std::string(v) + "»" + At(start) +
                 " fuori campo: al più 1800000000");
  if (HasCheck(p, "longitude") && v > std::string_view("3600000000"))
    return Error(name + ": longitudine «" + std::string(v) + "»" + At(start) +
                 " fuori campo: al più 3600000000");
  if (HasCheck(p, "iban")) {
    // ISO 13616: two letters of the country, two check digits, letters and digits; modulo 97.
    bool shape = v.size() >= 5 && std::isupper(static_cast<unsigned char>(v[0])) &&
                 std::isupper(static_cast<unsigned char>(v[1])) && IsDigit(v[2]) && IsDigit(v[3]);
    int mod = 0;
    const std::string moved =
        shape ? std::string(v.substr(4)) + std::string(v.substr(0, 4)) : std::string();
    for (char c : moved) {
      if (IsDigit(c)) {
        mod = (mod * 10 + (c - '0')) % 97;
      } else if (c >= 'A' && c <= 'Z') {
        mod = (mod * 100 + (c - 'A' + 10)) % 97;
      } else {
        shape = false;
      }
    }
    if (!shape)
      return Error(name + ": non è un IBAN (due lettere, due cifre, lettere maiuscole e cifre)");
    if (mod != 1) return Error(name + ": IBAN con cifre di controllo errate");
  }
  if (p.Set == 'Z') {
    const std::size_t pad = v.find('=');
    if (pad != std::string_view::npos &&
        (v.size() - pad > 2 || v.find_first_not_of('=', pad) != std::string_view::npos))
      return Error(name + ": «=»" + At(start + pad) +
                   " può stare solo alla fine, al più due volte");
  }
  return {};
}

Error CheckElement(const Element& e) {
  const AiRow* row = RowFor(e.Ai);
  if (!row) {
    // A measure or amount AI with its fourth digit out of the table's range.
    for (const AiRow& r : AiTable())
      if (r.Ais.size() == 9 && e.Ai.size() == 4 && e.Ai.compare(0, 3, r.Ais.substr(0, 3)) == 0)
        return Error(Named(e.Ai) + ": la quarta cifra (i decimali) va da " +
                     std::string(1, r.Ais[3]) + " a " + std::string(1, r.Ais[8]));
    return Error(Named(e.Ai) + " non gestito: non è un AI della tabella di GS1");
  }
  if (e.Data.empty()) return Error(Named(e.Ai) + ": manca il dato");
  const std::vector<Part> parts = PartsOf(row->Format);
  const bool digits =
      std::all_of(parts.begin(), parts.end(), [](const Part& p) { return p.Set == 'N'; });
  const char* unit = digits ? "cifre" : "caratteri";
  std::size_t least = 0, most = 0;
  for (const Part& p : parts) {
    if (!p.Optional) least += p.Min;
    most += p.Max;
  }
  // The characters first, each in its part's set; those beyond the last part in its set too.
  std::size_t at = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& p = parts[i];
    const std::size_t end = i + 1 == parts.size() ? e.Data.size() : at + p.Max;
    for (; at < end && at < e.Data.size(); ++at) {
      const char c = e.Data[at];
      if (InSet(p.Set, c)) continue;
      if (p.Set == 'N')
        return Error(Named(e.Ai) + ": sono ammesse solo cifre, contiene «" +
                     CharacterAt(e.Data, at) + "»" + At(at + 1));
      if (p.Set == 'Y')
        return Error(Named(e.Ai) + ": carattere non ammesso «" + CharacterAt(e.Data, at) + "»" +
                     At(at + 1) + " (solo lettere maiuscole, cifre e # - /)");
      if (p.Set == 'Z')
        return Error(Named(e.Ai) + ": carattere non ammesso «" + CharacterAt(e.Data, at) + "»" +
                     At(at + 1) + " (solo lettere, cifre, - e _ della base 64 per URL)");
      return Error(Named(e.Ai) + ": carattere non ammesso «" + CharacterAt(e.Data, at) + "»" +
                   At(at + 1) +
                   " (solo lettere, cifre e ! \" % & ' ( ) * + , - . / : ; < = > ? _)");
    }
  }
  const std::size_t n = CountCharacters(e.Data);
  if (least == most && n != least)
    return Error(Named(e.Ai) + ": servono " + std::to_string(least) + " " + unit + ", ce ne sono " +
                 std::to_string(n));
  if (n > most)
    return Error(Named(e.Ai) + ": al più " + std::to_string(most) + " " + unit + ", ce ne sono " +
                 std::to_string(n));
  if (n < least)
    return Error(Named(e.Ai) + ": servono almeno " + std::to_string(least) + " " + unit +
                 ", ce ne sono " + std::to_string(n));
  at = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& p = parts[i];
    if (at == e.Data.size() && p.Optional) break;
    const std::size_t left = e.Data.size() - at;
    if (left < p.Min)
      return Error(Named(e.Ai) + ": dalla posizione " + std::to_string(at + 1) + " servono " +
                   std::to_string(p.Min) + " " + (p.Set == 'N' ? "cifre" : "caratteri") +
                   ", ce ne sono " + std::to_string(left));
    const std::size_t size = std::min(left, p.Max);
    const std::string_view v = std::string_view(e.Data).substr(at, size);
    if (Error error = CheckPart(e.Ai, p, v, at + 1, at + size == e.Data.size())) return error;
    at += size;
  }
  return {};
}

bool Has(const ElementString& s, std::string_view ai) {
  return std::any_of(s.Elements.begin(), s.Elements.end(),
                     [&](const Element& e) { return e.Ai == ai; });
}

bool HasMatch(const ElementString& s, std::string_view pattern) {
  return std::any_of(s.Elements.begin(), s.Elements.end(),
                     [&](const Element& e) { return Matches(pattern, e.Ai); });
}

std::string Bracketed(std::string_view pattern) {
  return "(" + std::string(pattern) + ")";
}

// GS1's invalid pairs, then the AIs each requires (General Specifications, section 4.14),
// then the indicator digit of a variable-measure GTIN.
Error CheckPairs(const ElementString& s) {
  const auto& el = s.Elements;
  for (std::size_t i = 0; i < el.size(); ++i)
    for (std::size_t j = i + 1; j < el.size(); ++j) {
      bool excluded = false;
      auto check = [&](const Element& a, const Element& b) {
        const AiRow* row = RowFor(a.Ai);
        EachItem(row->Excludes, ',', [&](std::string_view p) {
          if (a.Ai != b.Ai && Matches(p, b.Ai)) excluded = true;
        });
      };
      check(el[i], el[j]);
      check(el[j], el[i]);
      if (excluded)
        return Error("AI (" + el[i].Ai + ") e (" + el[j].Ai + ") non possono stare insieme");
    }
  for (const Element& e : el) {
    const AiRow* row = RowFor(e.Ai);
    Error missing;
    EachItem(row->Requires, ' ', [&](std::string_view group) {
      if (missing) return;
      bool met = false;
      std::vector<std::string> names;
      EachItem(group, ',', [&](std::string_view alternative) {
        bool all = true;
        std::string name;
        EachItem(alternative, '+', [&](std::string_view ai) {
          all = all && HasMatch(s, ai);
          name += (name.empty() ? "" : " con ") + Bracketed(ai);
        });
        met = met || all;
        names.push_back(name);
      });
      if (met) return;
      std::string list;
      for (std::size_t k = 0; k < names.size(); ++k)
        list += (k == 0 ? "" : k + 1 == names.size() ? " o " : ", ") + names[k];
      missing = Error(Named(e.Ai) + ": richiede anche " + list);
    });
    if (missing) return missing;
  }
  // A price, or a price in a currency, is only for a variable-measure trade item, whose GTIN has
  // the indicator 9 (General Specifications, sections 3.6.14-3.6.15).
  for (const Element& e : el) {
    if (e.Ai != "01" || e.Data[0] == '9') continue;
    for (const Element& price : el)
      if (Matches("392n", price.Ai) || Matches("393n", price.Ai))
        return Error(Named(price.Ai) +
                     ": il prezzo è solo di un articolo a misura variabile: il GTIN (01) deve "
                     "avere l'indicatore 9 alla posizione 1, non " +
                     std::string(1, e.Data[0]));
  }
  return {};
}

bool PredefinedLength(std::string_view ai) {
  const AiRow* row = RowFor(ai);
  return row && (row->Flags & kPredefinedLength);
}

bool Unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string PercentEncoded(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (Unreserved(c)) {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  return out;
}

}  // namespace

int Mod10CheckDigit(std::string_view digits) {
  int sum = 0;
  bool three = true;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, three = !three)
    sum += (*it - '0') * (three ? 3 : 1);
  return (10 - sum % 10) % 10;
}

namespace {

std::string Lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsDigitalLink(std::string_view text) {
  const std::string head = Lowered(text.substr(0, 8));
  return head.starts_with("https://") || head.starts_with("http://");
}

// The data of "(01)…(10)…" or "[01]…[10]…".
Error ReadBracketed(std::string_view text, ElementString* parsed) {
  const char open = text[0];
  const char close = open == '(' ? ')' : ']';
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = text.find(close, i + 1);
    const std::size_t next = text.find(open, i + 1);
    if (end == std::string_view::npos || (next != std::string_view::npos && next < end))
      return Error("Stringa GS1 non valida: parentesi non chiusa dopo «" +
                   std::string(text.substr(i, std::min<std::size_t>(5, text.size() - i))) + "»");
    const std::string_view ai = text.substr(i + 1, end - i - 1);
    if (ai.size() < 2 || ai.size() > 4 || !AllDigits(ai))
      return Error("Stringa GS1 non valida: «" + std::string(1, open) + std::string(ai) +
                   std::string(1, close) + "» non è un AI (da 2 a 4 cifre)");
    const std::size_t data = end + 1;
    const std::size_t stop = std::min(text.find(open, data), text.size());
    parsed->Elements.push_back({std::string(ai), std::string(text.substr(data, stop - data))});
    i = stop;
  }
  return {};
}

bool IsUnbracketed(std::string_view text) {
  return text.starts_with("]") || text.find('^') != std::string_view::npos ||
         text.find(kGroupSeparator) != std::string_view::npos ||
         text.find("<GS>") != std::string_view::npos;
}

// The data as a scanner gives it, AIs and data run together: "^0105901234123457^10L1",
// "]d20105901234123457<GS>10L1" or with the group separator itself; "^" and "<GS>" stand for FNC1.
// Each AI is found by the table, which GS1 keeps free of prefixes; an AI of predefined length
// takes its length, any other runs to the next separator.
Error ReadUnbracketed(std::string_view text, ElementString* parsed) {
  std::string t(text);
  if (t.starts_with("]")) {
    if (t.size() < 3)
      return Error("Stringa GS1 non valida: «" + t + "» non è un identificatore di simbologia");
    t.erase(0, 3);  // ]C1, ]d2, ]Q3, ]e0, ]J1
  }
  for (std::size_t at; (at = t.find("<GS>")) != std::string::npos;)
    t.replace(at, 4, 1, kGroupSeparator);
  std::replace(t.begin(), t.end(), '^', kGroupSeparator);
  std::size_t i = 0;
  while (i < t.size()) {
    if (t[i] == kGroupSeparator) {
      ++i;
      continue;
    }
    std::size_t length = 2;
    const AiRow* row = nullptr;
    for (; length <= 4 && !row; ++length) row = RowFor(std::string_view(t).substr(i, length));
    --length;
    if (!row)
      return Error("Stringa GS1 non valida: alla posizione " + std::to_string(i + 1) + " «" +
                   CharacterAt(t, i) +
                   (i + 1 < t.size() && t[i + 1] != kGroupSeparator ? CharacterAt(t, i + 1) : "") +
                   "…» non comincia un AI della tabella di GS1");
    const std::string ai = t.substr(i, length);
    i += length;
    std::size_t stop = std::min(t.find(kGroupSeparator, i), t.size());
    if (row->Flags & kPredefinedLength) {
      std::size_t fixed = 0;
      for (const Part& p : PartsOf(row->Format)) fixed += p.Max;
      stop = std::min(stop, i + fixed);
    }
    parsed->Elements.push_back({ai, t.substr(i, stop - i)});
    i = stop;
  }
  if (parsed->Elements.empty()) return Error("Stringa GS1 vuota");
  return {};
}

// "%2F" read back as "/"; a "%" without two hexadecimal digits is refused.
Error PercentDecoded(std::string_view s, std::string* out) {
  std::string decoded;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      decoded += s[i];
      continue;
    }
    auto hex = [](char c) {
      return IsDigit(c)               ? c - '0'
             : (c >= 'a' && c <= 'f') ? c - 'a' + 10
             : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                      : -1;
    };
    if (i + 2 >= s.size() + 0 || hex(s[i + 1]) < 0 || hex(s[i + 2]) < 0)
      return Error("GS1 Digital Link: «" +
                   std::string(s.substr(i, std::min<std::size_t>(3, s.size() - i))) + "» in «" +
                   std::string(s) + "» non è una sequenza di escape (% e due cifre esadecimali)");
    decoded += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
    i += 2;
  }
  *out = std::move(decoded);
  return {};
}

// The sequences of qualifiers a Digital Link primary key takes, in their order.
std::vector<std::vector<std::string_view>> QualifierChains(const AiRow& key) {
  std::vector<std::vector<std::string_view>> chains;
  if (key.DlKey == ".") return chains;
  EachItem(key.DlKey, '|', [&](std::string_view chain) {
    chains.emplace_back();
    EachItem(chain, ',', [&](std::string_view q) { chains.back().push_back(q); });
  });
  return chains;
}

// "22,10,21|235" as "22, 10, 21 oppure 235".
std::string ChainsText(std::string_view chains) {
  std::string out;
  for (char c : chains)
    out += c == ',' ? std::string(", ") : c == '|' ? " oppure " : std::string(1, c);
  return out;
}

// Whether the qualifiers follow one of the key's chains in its order (each at most once).
bool InChainOrder(const AiRow& key, const std::vector<std::string>& qualifiers) {
  for (const auto& chain : QualifierChains(key)) {
    std::size_t at = 0;
    bool ok = true;
    for (const std::string& q : qualifiers) {
      while (at < chain.size() && chain[at] != q) ++at;
      if (at == chain.size()) {
        ok = false;
        break;
      }
      ++at;
    }
    if (ok) return true;
  }
  return qualifiers.empty();
}

// An uncompressed GS1 Digital Link URI: any domain and path before the primary key, the key and
// its qualifiers as path segments, the data attributes as query parameters (others are ignored,
// as GS1 allows); the fragment is dropped.
Error ReadDigitalLink(std::string_view uri, ElementString* parsed) {
  const std::size_t scheme = Lowered(uri.substr(0, 8)).starts_with("https://") ? 8 : 7;
  std::string_view rest = uri.substr(scheme);
  rest = rest.substr(0, rest.find('#'));
  const std::size_t q = rest.find('?');
  const std::string_view query = q == std::string_view::npos ? "" : rest.substr(q + 1);
  rest = rest.substr(0, q);
  const std::size_t slash = std::min(rest.find('/'), rest.size());
  if (slash == 0)
    return Error("GS1 Digital Link: manca il dominio dopo «" + std::string(uri.substr(0, scheme)) +
                 "»");
  std::vector<std::string_view> segments;
  EachItem(rest.substr(slash), '/', [&](std::string_view seg) { segments.push_back(seg); });
  if (!segments.empty() && segments.front().empty()) segments.erase(segments.begin());
  // The key is the last segment at an even distance from the end that is a primary key, every
  // pair after it a qualifier of the key.
  std::size_t key = segments.size();
  for (std::size_t k = segments.size() >= 2 ? segments.size() - 2 : 0; segments.size() >= 2;) {
    const AiRow* row = RowFor(segments[k]);
    if (row && !row->DlKey.empty()) {
      key = k;
      break;
    }
    if (k < 2) break;
    k -= 2;
  }
  if (key == segments.size())
    return Error(
        "GS1 Digital Link non valido: nel percorso manca una chiave primaria, come "
        "/01/ e il GTIN");
  const AiRow& keyRow = *RowFor(segments[key]);
  std::vector<std::string> qualifiers;
  for (std::size_t k = key; k + 1 < segments.size(); k += 2) {
    std::string value;
    if (Error e = PercentDecoded(segments[k + 1], &value)) return e;
    std::string ai(segments[k]);
    if (k > key) {
      qualifiers.push_back(ai);
      if (!InChainOrder(keyRow, qualifiers))
        return Error("GS1 Digital Link: " + Named(ai) + " nel percorso non è un qualificatore di " +
                     Bracketed(segments[key]) + " in quell'ordine" +
                     (keyRow.DlKey == "." ? std::string(" (che non ne ha)")
                                          : " (l'ordine è " + ChainsText(keyRow.DlKey) + ")"));
    }
    // The GTIN may be written with 8, 12 or 13 digits: read as its 14.
    if (ai == "01" && AllDigits(value) &&
        (value.size() == 8 || value.size() == 12 || value.size() == 13))
      value.insert(0, 14 - value.size(), '0');
    parsed->Elements.push_back({ai, value});
  }
  std::string_view params = query;
  Error refused;
  EachItem(params, '&', [&](std::string_view param) {
    if (refused || param.empty()) return;
    const std::size_t eq = param.find('=');
    const std::string_view name = param.substr(0, eq);
    if (!AllDigits(name) || name.empty()) return;  // not an AI: another application's parameter
    const AiRow* row = RowFor(name);
    if (!row) {
      refused = Error("GS1 Digital Link: il parametro «" + std::string(name) +
                      "» non è un AI della tabella di GS1");
      return;
    }
    if (!(row->Flags & kDlAttribute)) {
      refused = Error("GS1 Digital Link: " + Named(name) +
                      " non può stare nella query (?…) dell'indirizzo" +
                      (row->DlKey.empty() ? std::string() : ": è una chiave, va nel percorso"));
      return;
    }
    std::string value;
    if (eq == std::string_view::npos) {
      refused = Error("GS1 Digital Link: " + Named(name) + " nella query senza «=» e il dato");
      return;
    }
    if (Error e = PercentDecoded(param.substr(eq + 1), &value)) {
      refused = e;
      return;
    }
    parsed->Elements.push_back({std::string(name), value});
  });
  if (refused) return refused;
  // The resolver: the address before the key.
  std::string stem(uri.substr(0, scheme + slash));
  for (std::size_t k = 0; k < key; ++k) stem += "/" + std::string(segments[k]);
  parsed->Resolver = std::move(stem);
  return {};
}

}  // namespace

Error ParseElementString(std::string_view text, ElementString* out, bool checkPairs) {
  ElementString parsed;
  if (text.empty()) return Error("Stringa GS1 vuota");
  if (IsDigitalLink(text)) {
    if (Error error = ReadDigitalLink(text, &parsed)) return error;
  } else if (AllDigits(text)) {
    const std::size_t n = text.size();
    if (n != 8 && n != 12 && n != 13 && n != 14)
      return Error("Non è un GTIN: servono 8, 12, 13 o 14 cifre, ce ne sono " + std::to_string(n) +
                   " (o una stringa GS1 come (01)…)");
    parsed.Elements.push_back({"01", std::string(14 - n, '0') + std::string(text)});
  } else if (text[0] == '(' || text[0] == '[') {
    if (Error error = ReadBracketed(text, &parsed)) return error;
  } else if (IsUnbracketed(text)) {
    if (Error error = ReadUnbracketed(text, &parsed)) return error;
  } else {
    return Error(
        "Stringa GS1 non valida: deve cominciare con un AI tra parentesi, come (01), o con ^ "
        "(FNC1), o essere un indirizzo GS1 Digital Link (https://…/01/…)");
  }
  for (std::size_t i = 0; i < parsed.Elements.size(); ++i) {
    const Element& e = parsed.Elements[i];
    if (Error error = CheckElement(e)) return error;
    for (std::size_t j = 0; j < i; ++j)
      if (parsed.Elements[j].Ai == e.Ai) return Error(Named(e.Ai) + " ripetuto");
  }
  if (checkPairs)
    if (Error error = CheckPairs(parsed)) return error;
  *out = std::move(parsed);
  return {};
}

std::string FNC1Data(const ElementString& s) {
  std::string out;
  for (std::size_t i = 0; i < s.Elements.size(); ++i) {
    const Element& e = s.Elements[i];
    out += e.Ai;
    out += e.Data;
    if (i + 1 < s.Elements.size() && !PredefinedLength(e.Ai)) out += kGroupSeparator;
  }
  return out;
}

std::string HumanReadable(const ElementString& s) {
  std::string out;
  for (const Element& e : s.Elements) out += "(" + e.Ai + ")" + e.Data;
  return out;
}

std::size_t DataCharacters(const ElementString& s) {
  return FNC1Data(s).size();
}

Error DigitalLinkAddress(const ElementString& s, std::string_view resolver, std::string* out) {
  std::string base(resolver);
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The scheme in any case, written as GS1 writes it.
  std::string lower = base.substr(0, 8);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const std::size_t scheme = lower.starts_with("https://")  ? 8
                             : lower.starts_with("http://") ? 7
                                                            : 0;
  if (scheme) base.replace(0, scheme, lower.substr(0, scheme));
  const bool usable =
      scheme != 0 && base.size() > scheme && base[scheme] != '/' &&
      std::all_of(base.begin(), base.end(), [](char c) {
        return Unreserved(c) || std::string_view(":/%!$&'()*+,;=@").find(c) != std::string::npos;
      });
  const std::string named = "Indirizzo del risolutore non valido «" + std::string(resolver) + "»";
  if (!usable)
    return Error(named +
                 ": deve cominciare con https:// (o http://) e un dominio, senza spazi, ? o #");
  const std::string_view authority =
      std::string_view(base).substr(scheme, base.find('/', scheme) - scheme);
  if (authority.find('@') != std::string_view::npos)
    return Error(named + ": niente nome utente o password (prima di «@») nell'indirizzo");
  if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    const bool digits =
        !port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), IsDigit);
    long number = 0;
    for (char c : port) number = digits ? number * 10 + (c - '0') : 0;
    if (colon == 0) return Error(named + ": manca il dominio prima di «:»");
    if (!digits || number < 1 || number > 65535)
      return Error(named + ": la porta dopo «:» va da 1 a 65535, non «" + std::string(port) + "»");
  }
  // The primary key: the GTIN, else the SSCC, else the first key of the string.
  std::string key = Has(s, "01") ? "01" : Has(s, "00") ? "00" : "";
  for (const Element& e : s.Elements)
    if (key.empty() && !RowFor(e.Ai)->DlKey.empty()) key = e.Ai;
  if (key.empty())
    return Error(
        "GS1 Digital Link: serve il GTIN (01) o l'SSCC (00) della stringa GS1, o un'altra chiave "
        "primaria come (253), (255), (414), (8003), (8004), (8006) o (8017)");
  auto data = [&](std::string_view ai) {
    for (const Element& e : s.Elements)
      if (e.Ai == ai) return PercentEncoded(e.Data);
    return std::string();
  };
  std::string address = base + "/" + key + "/" + data(key);
  std::vector<std::string> inPath{key};
  // The key's qualifiers, in the order GS1 Digital Link fixes (for the GTIN the consumer product
  // variant, the lot, then the serial); of alternative sequences, the one that takes the most.
  std::vector<std::string_view> best;
  std::size_t most = 0;
  for (const auto& chain : QualifierChains(*RowFor(key))) {
    const std::size_t n = static_cast<std::size_t>(
        std::count_if(chain.begin(), chain.end(), [&](std::string_view q) { return Has(s, q); }));
    if (n > most) {
      most = n;
      best = chain;
    }
  }
  for (std::string_view q : best)
    if (Has(s, q)) {
      address += "/" + std::string(q) + "/" + data(q);
      inPath.emplace_back(q);
    }
  // A path segment "." or ".." is resolved away by every browser, "%2E%2E" too: the address
  // would lose the AI and what follows it. A query parameter keeps it.
  for (const Element& e : s.Elements)
    if ((e.Data == "." || e.Data == "..") &&
        std::find(inPath.begin(), inPath.end(), e.Ai) != inPath.end())
      return Error("GS1 Digital Link: " + Named(e.Ai) + ": un valore «" + e.Data +
                   "» si perde negli indirizzi web");
  char joint = '?';
  for (const Element& e : s.Elements) {
    if (std::find(inPath.begin(), inPath.end(), e.Ai) != inPath.end()) continue;
    if (!(RowFor(e.Ai)->Flags & kDlAttribute))
      return Error("GS1 Digital Link: " + Named(e.Ai) +
                   " non può stare in un indirizzo con la chiave " + Named(key) +
                   ": GS1 non lo ammette come attributo");
    address += joint + e.Ai + "=" + PercentEncoded(e.Data);
    joint = '&';
  }
  *out = std::move(address);
  return {};
}

}  // namespace codicebarre::gs1
