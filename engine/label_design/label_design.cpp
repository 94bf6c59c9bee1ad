#include "engine/label_design/label_design.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/gs1_ai.h"
#include "engine/symbology.h"
#include "engine/symbology/kinds.h"
#include "engine/symbology/resolve.h"
#include "engine/upc_e.h"
#include "graphics/font.h"
#include "util/decimal.h"
#include "util/unicode.h"

namespace codicebarre::design {
namespace {

// ---- A small JSON reader: objects, arrays, strings, numbers, true, false, null. Each value
// keeps the span of text it was read from, so unknown keys are written back as they were.
struct JsonMember;
struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  // Not pairs: a pair of an incomplete type is refused by some standard libraries' checks.
  std::vector<JsonMember> members;
  std::string raw;
};
struct JsonMember {
  std::string key;
  Json value;
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view s) : s_(s) {}

  Error Read(Json* out) {
    if (Error e = Value(out, 0)) return e;
    Blank();
    if (at_ != s_.size()) return Fail("testo in più dopo la fine");
    return {};
  }

 private:
  Error Fail(const std::string& why) const {
    // The line of the fault, from 1.
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(
                                     s_.begin(), s_.begin() + static_cast<long>(at_), '\n'));
    return Error("JSON non valido alla riga " + std::to_string(line) + ": " + why);
  }
  void Blank() {
    while (at_ < s_.size() &&
           (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
      ++at_;
  }
  bool Word(std::string_view w) {
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  Error String(std::string* out) {
    ++at_;  // the opening quote
    while (at_ < s_.size() && s_[at_] != '"') {
      const char c = s_[at_++];
      if (static_cast<unsigned char>(c) < 0x20) return Fail("carattere di controllo in un testo");
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (at_ >= s_.size()) break;
      const char e = s_[at_++];
      switch (e) {
        case '"':
          out->push_back('"');
          break;
        case '\\':
          out->push_back('\\');
          break;
        case '/':
          out->push_back('/');
          break;
        case 'b':
          out->push_back('\b');
          break;
        case 'f':
          out->push_back('\f');
          break;
        case 'n':
          out->push_back('\n');
          break;
        case 'r':
          out->push_back('\r');
          break;
        case 't':
          out->push_back('\t');
          break;
        case 'u': {
          auto hex = [&](char32_t* v) {
            if (at_ + 4 > s_.size()) return false;
            *v = 0;
            for (int i = 0; i < 4; ++i) {
              const char h = s_[at_++];
              *v <<= 4;
              if (h >= '0' && h <= '9')
                *v |= static_cast<char32_t>(h - '0');
              else if (h >= 'a' && h <= 'f')
                *v |= static_cast<char32_t>(h - 'a' + 10);
              else if (h >= 'A' && h <= 'F')
                *v |= static_cast<char32_t>(h - 'A' + 10);
              else
                return false;
            }
            return true;
          };
          char32_t cp = 0;
          if (!hex(&cp)) return Fail("\\u senza quattro cifre esadecimali");
          if (cp >= 0xD800 && cp < 0xDC00) {
            char32_t low = 0;
            if (!Word("\\u") || !hex(&low) || low < 0xDC00 || low > 0xDFFF)
              return Fail("coppia surrogata incompleta");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp < 0xE000) {
            return Fail("coppia surrogata incompleta");
          }
          // In UTF-8.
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
          break;
        }
        default:
          return Fail(std::string("sequenza \\") + e + " sconosciuta");
      }
    }
    if (at_ >= s_.size()) return Fail("testo non chiuso");
    ++at_;
    return {};
  }
  Error Value(Json* out, int depth) {
    if (depth > 64) return Fail("annidato troppo a fondo");
    Blank();
    const std::size_t from = at_;
    if (at_ >= s_.size()) return Fail("manca un valore");
    const char c = s_[at_];
    if (c == '{') {
      out->type = Json::Type::Object;
      ++at_;
      Blank();
      if (at_ < s_.size() && s_[at_] == '}') {
        ++at_;
      } else {
        for (;;) {
          Blank();
          if (at_ >= s_.size() || s_[at_] != '"') return Fail("manca il nome di una chiave");
          std::string key;
          if (Error e = String(&key)) return e;
          Blank();
          if (!Word(":")) return Fail("manca «:» dopo \"" + key + "\"");
          Json v;
          if (Error e = Value(&v, depth + 1)) return e;
          out->members.push_back({std::move(key), std::move(v)});
          Blank();
          if (Word(",")) continue;
          if (Word("}")) break;
          return Fail("manca «,» o «}»");
        }
      }
    } else if (c == '[') {
      out->type = Json::Type::Array;
      ++at_;
      Blank();
      if (at_ < s_.size() && s_[at_] == ']') {
        ++at_;
      } else {
        for (;;) {
          Json v;
          if (Error e = Value(&v, depth + 1)) return e;
          out->items.push_back(std::move(v));
          Blank();
          if (Word(",")) continue;
          if (Word("]")) break;
          return Fail("manca «,» o «]»");
        }
      }
    } else if (c == '"') {
      out->type = Json::Type::String;
      if (Error e = String(&out->text)) return e;
    } else if (Word("true") || Word("false")) {
      out->type = Json::Type::Bool;
      out->boolean = s_[from] == 't';
    } else if (Word("null")) {
      out->type = Json::Type::Null;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t end = at_ + 1;
      while (end < s_.size() &&
             std::string_view("0123456789.eE+-").find(s_[end]) != std::string_view::npos)
        ++end;
      const std::string number(s_.substr(at_, end - at_));
      // With a point whatever the locale (a window program runs in the desktop's: "," in Italy).
      const auto [stop, ec] =
          std::from_chars(number.data(), number.data() + number.size(), out->number);
      if (ec != std::errc() || stop != number.data() + number.size() || !std::isfinite(out->number))
        return Fail("numero non valido: " + number);
      out->type = Json::Type::Number;
      at_ = end;
    } else {
      return Fail(std::string("valore inatteso «") + c + "»");
    }
    out->raw = std::string(s_.substr(from, at_ - from));
    return {};
  }

  std::string_view s_;
  std::size_t at_ = 0;
};

std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out.push_back(c);
        }
    }
  }
  return out + "\"";
}

// A number as JSON writes it: the shortest of up to 6 decimals, with a point.
std::string Number(double v) {
  char buf[400];
  // With a point whatever the locale.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  std::string s = ec == std::errc() ? std::string(buf, end) : std::string("0");
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

constexpr std::pair<FieldKind, const char*> kKindNames[] = {
    {FieldKind::Symbol, "simbolo"},    {FieldKind::Text, "testo"},
    {FieldKind::Price, "prezzo"},      {FieldKind::Date, "data"},
    {FieldKind::Counter, "contatore"}, {FieldKind::Line, "linea"},
    {FieldKind::Frame, "riquadro"},    {FieldKind::DigitalLink, "qr_gs1"},
};
constexpr std::pair<Align, const char*> kAlignNames[] = {
    {Align::Left, "sinistra"}, {Align::Centre, "centro"}, {Align::Right, "destra"}};

// ---- Text in the built-in sans face.
constexpr double kSansAscent = 1854.0 / 2048.0;
constexpr double kSansDescent = 434.0 / 2048.0;
constexpr double kLineHeightEm = 1.15;
constexpr double kMmPerPoint = 25.4 / 72;
// Text shrinks to fit its box down to this share of its size, then is cut with "…".
constexpr double kLeastShrink = 0.6;

std::u16string Clean(std::u16string text) {
  for (char16_t& c : text)
    if (c < 0x20 || c == 0x7F) c = u' ';
  while (!text.empty() && text.back() == u' ') text.pop_back();
  while (!text.empty() && text.front() == u' ') text.erase(text.begin());
  return text;
}

// The words of text in lines of at most room ems.
std::vector<std::u16string> Wrapped(const std::u16string& text, double room) {
  std::vector<std::u16string> lines;
  std::u16string line;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find(u' ', i);
    if (j == std::u16string::npos) j = text.size();
    const std::u16string word = text.substr(i, j - i);
    i = j + 1;
    if (word.empty()) continue;
    const std::u16string joined = line.empty() ? word : line + u' ' + word;
    if (line.empty() || SansWidthEm(joined) <= room) {
      line = joined;
    } else {
      lines.push_back(line);
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void AddRun(Drawing& d, const Field& f, const std::u16string& text, double em, double baseline) {
  const double width = SansWidthEm(text) * em;
  double x = f.LeftMm;
  if (f.Alignment == Align::Centre) x += (f.WidthMm - width) / 2;
  if (f.Alignment == Align::Right) x += f.WidthMm - width;
  GlyphRun run;
  run.Face = gfx::Typeface::Sans;
  run.Size = em;
  run.X = x;
  run.Baseline = baseline;
  run.Text = text;
  run.AsText = true;
  d.Glyphs.push_back(run);
  if (f.Bold) {
    // The face has no bold: the run again, a little to the right, as outlines.
    run.X += em * 0.035;
    run.AsText = false;
    d.Glyphs.push_back(std::move(run));
  }
}

// The text in the field's box: one line shrunk to fit (to kLeastShrink) and cut with "…", or
// wrapped into the lines the box holds; never outside it.
void DrawText(Drawing& d, const Field& f, std::u16string text) {
  text = Clean(std::move(text));
  if (text.empty()) return;
  const double asked = f.SizePt * kMmPerPoint;
  const double room = f.WidthMm - (f.Bold ? asked * 0.035 : 0);
  // The largest size whose line (or lines) the box holds.
  for (double em = asked; em >= asked * kLeastShrink - 1e-9; em -= asked * 0.05) {
    const double lineMm = em * kLineHeightEm;
    const double oneLine = em * (kSansAscent + kSansDescent);
    if (oneLine > f.HeightMm + 1e-9) continue;
    if (!f.Wrap) {
      if (SansWidthEm(text) * em > room + 1e-9 && em > asked * kLeastShrink + 1e-9) continue;
      AddRun(d, f, CutToWidthEm(text, room / em), em,
             f.TopMm + (f.HeightMm - oneLine) / 2 + em * kSansAscent);
      return;
    }
    std::vector<std::u16string> lines = Wrapped(text, room / em);
    const std::size_t fit =
        1 + static_cast<std::size_t>(std::floor((f.HeightMm - oneLine) / lineMm + 1e-9));
    bool tooWide = false;
    for (const std::u16string& l : lines) tooWide |= SansWidthEm(l) * em > room + 1e-9;
    if ((lines.size() > fit || tooWide) && em > asked * kLeastShrink + 1e-9) continue;
    if (lines.size() > fit) {
      // The last line that fits takes the rest, cut.
      std::u16string rest = lines[fit - 1];
      for (std::size_t k = fit; k < lines.size(); ++k) rest += u' ' + lines[k];
      lines.resize(fit);
      lines.back() = CutToWidthEm(rest, room / em);
    }
    for (std::u16string& l : lines) l = CutToWidthEm(l, room / em);
    const double block = oneLine + lineMm * static_cast<double>(lines.size() - 1);
    const double top = f.TopMm + (f.HeightMm - block) / 2;
    for (std::size_t k = 0; k < lines.size(); ++k)
      AddRun(d, f, lines[k], em, top + lineMm * static_cast<double>(k) + em * kSansAscent);
    return;
  }
  // The box is lower than the text at its least size: nothing drawn (the check says so).
}

// ---- Dates: days from the civil calendar and back.
long long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
void CivilFromDays(long long z, int* y, int* m, int* d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// The column a field names: its number from 1, or a title (any case, blanks around it aside).
Error ColumnIndex(const Field& f, const RowData& row, std::size_t* index) {
  const std::string& c = f.Column;
  if (!c.empty() &&
      std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    const long long n = c.size() > 6 ? 0 : std::stoll(c);
    if (n < 1) return Error("colonna " + c + ": i numeri delle colonne partono da 1");
    *index = static_cast<std::size_t>(n - 1);
  } else {
    const std::string wanted = AsciiLower(c);
    std::size_t i = 0;
    for (; i < row.Titles.size(); ++i) {
      std::string t = row.Titles[i];
      while (!t.empty() && t.back() == ' ') t.pop_back();
      while (!t.empty() && t.front() == ' ') t.erase(t.begin());
      if (AsciiLower(t) == wanted) break;
    }
    if (i == row.Titles.size())
      return Error(row.Titles.empty()
                       ? "colonna \"" + c + "\": l'elenco non ha una riga di intestazione"
                       : "colonna \"" + c + "\": non c'è fra le intestazioni dell'elenco");
    *index = i;
  }
  if (*index >= row.Cells.size())
    return Error("la riga non ha la colonna " + c + " (ne ha " + std::to_string(row.Cells.size()) +
                 ")");
  return {};
}

// The element string of the row's code holding the AIs asked, in their order ("00", "02,37").
Error AiElements(const Field& f, const RowData& row, gs1::ElementString* out) {
  gs1::ElementString all;
  if (Error e = gs1::ParseElementString(ToUtf8(row.Code), &all)) return e;
  std::string list = f.Ais;
  std::size_t i = 0;
  while (i <= list.size()) {
    std::size_t j = list.find(',', i);
    if (j == std::string::npos) j = list.size();
    std::string ai = list.substr(i, j - i);
    while (!ai.empty() && ai.back() == ' ') ai.pop_back();
    while (!ai.empty() && ai.front() == ' ') ai.erase(ai.begin());
    i = j + 1;
    if (ai.empty()) continue;
    for (const gs1::Element& e : all.Elements)
      if (e.Ai == ai) out->Elements.push_back(e);
  }
  if (out->Elements.empty()) return Error("la riga non ha gli AI " + f.Ais);
  return {};
}

std::string Two(int v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

}  // namespace

const char* FieldKindName(FieldKind kind) {
  for (const auto& [k, name] : kKindNames)
    if (k == kind) return name;
  return "";
}

std::vector<Problem> Check(const LabelDesign& d) {
  std::vector<Problem> out;
  auto bad = [](double v) { return !std::isfinite(v); };
  if (bad(d.WidthMm) || bad(d.HeightMm) || !(d.WidthMm > 0) || !(d.HeightMm > 0) ||
      d.WidthMm > 1000 || d.HeightMm > 1000)
    out.push_back({std::nullopt, "etichetta di " + ShortDecimal(d.WidthMm, 2) + " × " +
                                     ShortDecimal(d.HeightMm, 2) +
                                     " mm non valida (da 0 a 1000 mm per lato)"});
  if (bad(d.CornerMm) || d.CornerMm < 0 || d.CornerMm * 2 > std::min(d.WidthMm, d.HeightMm))
    out.push_back(
        {std::nullopt, "raggio degli angoli di " + ShortDecimal(d.CornerMm, 2) + " mm non valido"});
  if (d.Automatic) {
    if (d.AutomaticLines < 0 || d.AutomaticLines > 2)
      out.push_back({std::nullopt, "righe di testo sotto il simbolo da 0 a 2, non " +
                                       std::to_string(d.AutomaticLines)});
    return out;
  }
  if (d.Fields.empty()) out.push_back({std::nullopt, "il modello non ha campi"});
  for (std::size_t i = 0; i < d.Fields.size(); ++i) {
    const Field& f = d.Fields[i];
    auto say = [&](const std::string& m) { out.push_back({i, m}); };
    if (bad(f.LeftMm) || bad(f.TopMm) || bad(f.WidthMm) || bad(f.HeightMm) || !(f.WidthMm > 0) ||
        !(f.HeightMm > 0))
      say("misure non valide");
    else if (f.LeftMm < -1e-9 || f.TopMm < -1e-9 || f.LeftMm + f.WidthMm > d.WidthMm + 1e-9 ||
             f.TopMm + f.HeightMm > d.HeightMm + 1e-9)
      say("esce dall'etichetta: da " + ShortDecimal(f.LeftMm, 2) + ", " + ShortDecimal(f.TopMm, 2) +
          " mm per " + ShortDecimal(f.WidthMm, 2) + " × " + ShortDecimal(f.HeightMm, 2) +
          " mm su un'etichetta di " + ShortDecimal(d.WidthMm, 2) + " × " +
          ShortDecimal(d.HeightMm, 2) + " mm");
    const bool text = f.Kind == FieldKind::Text || f.Kind == FieldKind::Price ||
                      f.Kind == FieldKind::Date || f.Kind == FieldKind::Counter;
    if (text && (bad(f.SizePt) || f.SizePt < 4 || f.SizePt > 72))
      say("corpo di " + ShortDecimal(f.SizePt, 1) + " punti: va da 4 a 72");
    if (text && std::isfinite(f.SizePt) && f.SizePt >= 4 &&
        f.SizePt * kMmPerPoint * kLeastShrink * (kSansAscent + kSansDescent) > f.HeightMm + 1e-9)
      say("riquadro di " + ShortDecimal(f.HeightMm, 2) + " mm troppo basso per un testo di " +
          ShortDecimal(f.SizePt, 1) + " punti");
    if (f.Rotation != 0)
      say(f.Rotation == 90 || f.Rotation == 180 || f.Rotation == 270
              ? "rotazione di " + std::to_string(f.Rotation) + "°: non ancora disegnata"
              : "rotazione di " + std::to_string(f.Rotation) + "°: vale 0, 90, 180 o 270");
    if ((f.Kind == FieldKind::Text || f.Kind == FieldKind::Price) && f.Column.empty() &&
        f.Text.empty() && f.Ais.empty())
      say("senza colonna, AI né testo");
    if (f.Kind == FieldKind::Counter) {
      if (f.Step == 0) say("il passo del contatore è 0: ogni etichetta avrebbe lo stesso numero");
      if (f.Digits < 0 || f.Digits > 18) say("cifre del contatore da 0 a 18");
    }
    if (f.Kind == FieldKind::Date && (f.Days < -36500 || f.Days > 36500))
      say("giorni da oggi fuori misura: " + std::to_string(f.Days));
    if ((f.Kind == FieldKind::Line || f.Kind == FieldKind::Frame) &&
        (bad(f.StrokeMm) || !(f.StrokeMm > 0) || f.StrokeMm > std::min(f.WidthMm, f.HeightMm)))
      say("spessore di " + ShortDecimal(f.StrokeMm, 2) + " mm non valido");
    if (f.Kind == FieldKind::DigitalLink && !f.Symbology.empty()) {
      SymbologyChoice choice;
      if (!ParseSymbologyChoice(f.Symbology, &choice) || !choice || !RowOf(*choice).ChoosesContent)
        say("il secondo simbolo è gs1-qr o gs1-datamatrix, non \"" + f.Symbology + "\"");
    }
    if (f.Kind == FieldKind::Symbol && !f.Symbology.empty()) {
      SymbologyChoice choice;
      if (!ParseSymbologyChoice(f.Symbology, &choice))
        say("tipo di simbolo \"" + f.Symbology + "\" sconosciuto: " + SymbologyChoices());
    }
  }
  return out;
}

std::vector<Problem> Warnings(const LabelDesign& d) {
  std::vector<Problem> out;
  if (d.Automatic) return out;
  const Field* main = nullptr;
  for (const Field& f : d.Fields)
    if (f.Kind == FieldKind::Symbol && !main) main = &f;
  if (!main) return out;
  const double cx = main->LeftMm + main->WidthMm / 2, cy = main->TopMm + main->HeightMm / 2;
  for (std::size_t i = 0; i < d.Fields.size(); ++i) {
    const Field& f = d.Fields[i];
    if (f.Kind != FieldKind::DigitalLink) continue;
    double reach = 0;
    for (const double x : {f.LeftMm, f.LeftMm + f.WidthMm})
      for (const double y : {f.TopMm, f.TopMm + f.HeightMm})
        reach = std::max(reach, std::hypot(x - cx, y - cy));
    if (reach > kSecondSymbolReachMm + 1e-9)
      out.push_back({i, "arriva a " + ShortDecimal(reach, 1) +
                            " mm dal centro del simbolo: GS1 chiede il simbolo 2D entro 50 mm dal "
                            "centro dell'EAN/UPC"});
  }
  return out;
}

std::string Describe(const Problem& p, const LabelDesign& d) {
  if (!p.FieldIndex) return p.Message;
  return "campo " + std::to_string(*p.FieldIndex + 1) + " (" +
         FieldKindName(d.Fields[*p.FieldIndex].Kind) + "): " + p.Message;
}

std::string ToJson(const LabelDesign& d) {
  std::string out = "{\n  \"versione\": " + std::to_string(kDesignVersion);
  auto member = [&out](const std::string& indent, const std::string& key, const std::string& v) {
    out += ",\n" + indent + Quoted(key) + ": " + v;
  };
  if (!d.Name.empty()) member("  ", "nome", Quoted(d.Name));
  member("  ", "larghezza", Number(d.WidthMm));
  member("  ", "altezza", Number(d.HeightMm));
  if (d.CornerMm != 0) member("  ", "raggio", Number(d.CornerMm));
  if (d.Automatic) {
    member("  ", "disposizione", "\"automatica\"");
    member("  ", "righe", std::to_string(d.AutomaticLines));
    if (d.AutomaticQr) member("  ", "qr_accanto", "true");
  }
  out += ",\n  \"campi\": [";
  const Field none;
  for (std::size_t i = 0; i < d.Fields.size(); ++i) {
    const Field& f = d.Fields[i];
    out += i ? ",\n    {" : "\n    {";
    out += "\"tipo\": " + Quoted(FieldKindName(f.Kind));
    const std::string in = "      ";
    member(in, "x", Number(f.LeftMm));
    member(in, "y", Number(f.TopMm));
    member(in, "larghezza", Number(f.WidthMm));
    member(in, "altezza", Number(f.HeightMm));
    if (!f.Column.empty()) {
      const bool number = std::all_of(f.Column.begin(), f.Column.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
      member(in, "colonna", number && f.Column.size() < 7 ? f.Column : Quoted(f.Column));
    }
    if (!f.Ais.empty()) member(in, "ai", Quoted(f.Ais));
    if (!f.Symbology.empty()) member(in, "simbologia", Quoted(f.Symbology));
    if (!f.Text.empty()) member(in, "testo", Quoted(f.Text));
    if (!f.Before.empty()) member(in, "prima", Quoted(f.Before));
    if (f.SizePt != none.SizePt) member(in, "punti", Number(f.SizePt));
    if (f.Bold) member(in, "grassetto", "true");
    if (f.Alignment != Align::Left)
      for (const auto& [a, name] : kAlignNames)
        if (a == f.Alignment) member(in, "allineamento", Quoted(name));
    if (f.Rotation != 0) member(in, "rotazione", std::to_string(f.Rotation));
    if (f.Wrap) member(in, "a_capo", "true");
    if (f.Kind == FieldKind::Date && f.Days != 0) member(in, "giorni", std::to_string(f.Days));
    if (f.Kind == FieldKind::Counter) {
      member(in, "inizio", std::to_string(f.Start));
      member(in, "passo", std::to_string(f.Step));
      if (f.Digits) member(in, "cifre", std::to_string(f.Digits));
      member(in, "per_copia", f.PerCopy ? "true" : "false");
    }
    if ((f.Kind == FieldKind::Line || f.Kind == FieldKind::Frame) && f.StrokeMm != none.StrokeMm)
      member(in, "spessore", Number(f.StrokeMm));
    for (const auto& [key, raw] : f.Unknown) member(in, key, raw);
    out += "}";
  }
  out += d.Fields.empty() ? "]" : "\n  ]";
  for (const auto& [key, raw] : d.Unknown) member("  ", key, raw);
  return out + "\n}\n";
}

Error FromJson(std::string_view text, LabelDesign* result) {
  // A byte order mark in front, as some editors write it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Json root;
  if (Error e = JsonReader(text).Read(&root)) return e;
  if (root.type != Json::Type::Object) return Error("il modello non è un oggetto JSON");
  LabelDesign d;
  auto number = [](const Json& v, const std::string& where, double* out) -> Error {
    if (v.type != Json::Type::Number) return Error(where + ": serve un numero");
    *out = v.number;
    return {};
  };
  auto integer = [](const Json& v, const std::string& where, long long* out) -> Error {
    if (v.type != Json::Type::Number || v.number != std::floor(v.number) ||
        std::fabs(v.number) > 9e15)
      return Error(where + ": serve un numero intero");
    *out = static_cast<long long>(v.number);
    return {};
  };
  auto text_ = [](const Json& v, const std::string& where, std::string* out) -> Error {
    if (v.type != Json::Type::String) return Error(where + ": serve un testo");
    *out = v.text;
    return {};
  };
  auto flag = [](const Json& v, const std::string& where, bool* out) -> Error {
    if (v.type != Json::Type::Bool) return Error(where + ": serve true o false");
    *out = v.boolean;
    return {};
  };
  bool versioned = false;
  const Json* fields = nullptr;
  for (const auto& [key, v] : root.members) {
    const std::string where = "\"" + key + "\"";
    Error e;
    if (key == "versione") {
      long long version = 0;
      if ((e = integer(v, where, &version))) return e;
      if (version > kDesignVersion)
        return Error("modello della versione " + std::to_string(version) +
                     ", più nuova di questo programma (legge fino alla " +
                     std::to_string(kDesignVersion) + "): aggiornare il programma");
      if (version < 1) return Error("versione " + std::to_string(version) + " non valida");
      versioned = true;
    } else if (key == "nome") {
      e = text_(v, where, &d.Name);
    } else if (key == "larghezza") {
      e = number(v, where, &d.WidthMm);
    } else if (key == "altezza") {
      e = number(v, where, &d.HeightMm);
    } else if (key == "raggio") {
      e = number(v, where, &d.CornerMm);
    } else if (key == "disposizione") {
      std::string how;
      if ((e = text_(v, where, &how))) return e;
      if (how != "automatica" && how != "campi")
        return Error(where + ": \"automatica\" o \"campi\", non \"" + how + "\"");
      d.Automatic = how == "automatica";
    } else if (key == "righe") {
      long long n = 0;
      e = integer(v, where, &n);
      d.AutomaticLines = static_cast<int>(std::clamp(n, -1LL, 3LL));
    } else if (key == "qr_accanto") {
      e = flag(v, where, &d.AutomaticQr);
    } else if (key == "campi") {
      if (v.type != Json::Type::Array) return Error(where + ": serve un elenco di campi");
      fields = &v;
    } else {
      d.Unknown.emplace_back(key, v.raw);
    }
    if (e) return e;
  }
  if (!versioned) return Error("manca \"versione\": non è un modello di etichetta");
  if (fields) {
    for (std::size_t i = 0; i < fields->items.size(); ++i) {
      const Json& item = fields->items[i];
      const std::string field = "campo " + std::to_string(i + 1);
      if (item.type != Json::Type::Object) return Error(field + ": serve un oggetto");
      Field f;
      bool typed = false;
      for (const auto& [key, v] : item.members) {
        const std::string where = field + ", \"" + key + "\"";
        Error e;
        long long n = 0;
        if (key == "tipo") {
          std::string name;
          if ((e = text_(v, where, &name))) return e;
          bool found = false;
          for (const auto& [k, kname] : kKindNames)
            if (name == kname) {
              f.Kind = k;
              found = true;
            }
          if (!found)
            return Error(where + ": \"" + name +
                         "\" sconosciuto (simbolo, testo, prezzo, data, contatore, linea, "
                         "riquadro)");
          typed = true;
        } else if (key == "x") {
          e = number(v, where, &f.LeftMm);
        } else if (key == "y") {
          e = number(v, where, &f.TopMm);
        } else if (key == "larghezza") {
          e = number(v, where, &f.WidthMm);
        } else if (key == "altezza") {
          e = number(v, where, &f.HeightMm);
        } else if (key == "colonna") {
          if (v.type == Json::Type::Number) {
            if ((e = integer(v, where, &n))) return e;
            f.Column = std::to_string(n);
          } else {
            e = text_(v, where, &f.Column);
          }
        } else if (key == "ai") {
          e = text_(v, where, &f.Ais);
        } else if (key == "simbologia") {
          e = text_(v, where, &f.Symbology);
        } else if (key == "testo") {
          e = text_(v, where, &f.Text);
        } else if (key == "prima") {
          e = text_(v, where, &f.Before);
        } else if (key == "punti") {
          e = number(v, where, &f.SizePt);
        } else if (key == "grassetto") {
          e = flag(v, where, &f.Bold);
        } else if (key == "a_capo") {
          e = flag(v, where, &f.Wrap);
        } else if (key == "per_copia") {
          e = flag(v, where, &f.PerCopy);
        } else if (key == "allineamento") {
          std::string name;
          if ((e = text_(v, where, &name))) return e;
          bool found = false;
          for (const auto& [a, aname] : kAlignNames)
            if (name == aname) {
              f.Alignment = a;
              found = true;
            }
          if (!found) return Error(where + ": sinistra, centro o destra, non \"" + name + "\"");
        } else if (key == "rotazione") {
          if ((e = integer(v, where, &n))) return e;
          f.Rotation = static_cast<int>(std::clamp(n, -1000LL, 1000LL));
        } else if (key == "giorni") {
          if ((e = integer(v, where, &n))) return e;
          f.Days = static_cast<int>(std::clamp(n, -100000LL, 100000LL));
        } else if (key == "inizio") {
          e = integer(v, where, &f.Start);
        } else if (key == "passo") {
          e = integer(v, where, &f.Step);
        } else if (key == "cifre") {
          if ((e = integer(v, where, &n))) return e;
          f.Digits = static_cast<int>(std::clamp(n, -1LL, 99LL));
        } else if (key == "spessore") {
          e = number(v, where, &f.StrokeMm);
        } else {
          f.Unknown.emplace_back(key, v.raw);
        }
        if (e) return e;
      }
      if (!typed) return Error(field + ": manca \"tipo\"");
      d.Fields.push_back(std::move(f));
    }
  }
  *result = std::move(d);
  return {};
}

std::vector<std::string> BuiltInNames() {
  return {"standard", "simbolo", "ean-qr", "logistica"};
}

bool BuiltIn(std::string_view name, double widthMm, double heightMm, LabelDesign* d) {
  const std::string n = AsciiLower(name);
  LabelDesign out;
  out.Name = n;
  out.WidthMm = widthMm;
  out.HeightMm = heightMm;
  if (n == "standard" || n == "simbolo" || n == "ean-qr") {
    out.Automatic = true;
    out.AutomaticLines = n == "simbolo" ? 0 : 2;
    out.AutomaticQr = n == "ean-qr";
    *d = std::move(out);
    return true;
  }
  if (n != "logistica") return false;
  // GS1's logistic label on A6: the sender on top, the data of the AIs in text blocks with their
  // titles, the other AIs' GS1-128 above the SSCC's at the bottom.
  out.WidthMm = 105;
  out.HeightMm = 148;
  auto add = [&out](FieldKind k, double x, double y, double w, double h) -> Field& {
    Field f;
    f.Kind = k;
    f.LeftMm = x;
    f.TopMm = y;
    f.WidthMm = w;
    f.HeightMm = h;
    out.Fields.push_back(f);
    return out.Fields.back();
  };
  Field& from = add(FieldKind::Text, 5, 4, 95, 14);
  from.Column = "2";
  from.SizePt = 11;
  from.Wrap = true;
  add(FieldKind::Line, 0, 19, 105, 0.6).StrokeMm = 0.4;
  struct Block {
    const char* title;
    const char* ais;
    double x, y;
  } blocks[] = {
      {"SSCC", "00", 5, 21},  {"CONTENUTO", "02,01", 5, 35},         {"QUANTITÀ", "37", 60, 35},
      {"LOTTO", "10", 5, 49}, {"DA CONSUMARSI ENTRO", "15", 60, 49}, {"SCADENZA", "17", 60, 49},
  };
  for (const Block& b : blocks) {
    Field& title = add(FieldKind::Text, b.x, b.y, b.x < 50 ? 52 : 40, 4);
    title.Text = b.title;
    title.SizePt = 8;
    title.Ais = b.ais;  // a title: shown when the row has one of them
    Field& data = add(FieldKind::Text, b.x, b.y + 4, b.x < 50 ? 52 : 40, 8);
    data.Ais = b.ais;
    data.SizePt = 16;
    data.Bold = true;
  }
  add(FieldKind::Line, 0, 63, 105, 0.6).StrokeMm = 0.4;
  Field& other = add(FieldKind::Symbol, 2.5, 66, 100, 38);
  other.Symbology = "gs1-128";
  other.Ais = "02,01,37,10,15,17";
  Field& sscc = add(FieldKind::Symbol, 2.5, 106, 100, 38);
  sscc.Symbology = "gs1-128";
  sscc.Ais = "00";
  *d = std::move(out);
  return true;
}

long long CounterValue(const Field& f, long long label, long long copy, int copies,
                       std::optional<long long> start, std::optional<long long> step) {
  const long long first = start.value_or(f.Start);
  const long long by = step.value_or(f.Step);
  const long long n = f.PerCopy ? label * std::max(1, copies) + copy : label;
  return first + n * by;
}

Error DrawDesign(const LabelDesign& d, const RowData& row, const LabelSettings& settings,
                 Drawing* label, std::vector<PlacedSymbol>* symbols) {
  Drawing out = NewPage(d.WidthMm, d.HeightMm);
  out.BarReduction = settings.ReductionMm;
  if (settings.Dpi) out.Dpi = *settings.Dpi;
  for (std::size_t i = 0; i < d.Fields.size(); ++i) {
    const Field& f = d.Fields[i];
    auto refused = [&](const std::string& why) {
      return Error("campo " + std::to_string(i + 1) + " (" + FieldKindName(f.Kind) + "): " + why);
    };
    std::string value;
    const bool takesText =
        f.Kind == FieldKind::Text || f.Kind == FieldKind::Price || f.Kind == FieldKind::Date;
    if (takesText && !f.Ais.empty()) {
      gs1::ElementString s;
      if (AiElements(f, row, &s)) continue;  // the row has none of them: the block stays empty
      if (!f.Text.empty()) {
        value = f.Text;  // a title, shown with its AIs
      } else {
        for (const gs1::Element& e : s.Elements)
          value += (value.empty() ? "" : " ") + ("(" + e.Ai + ") " + e.Data);
      }
    } else if (takesText && !f.Column.empty()) {
      std::size_t column = 0;
      if (Error e = ColumnIndex(f, row, &column)) return refused(e.message());
      value = row.Cells[column];
    } else if (takesText) {
      value = f.Text;
    }
    switch (f.Kind) {
      case FieldKind::Text:
        break;
      case FieldKind::Price: {
        std::string why;
        const std::optional<std::string> price = PriceLine(value, &why);
        if (!price) return refused(why);
        value = *price;
        break;
      }
      case FieldKind::Date:
        if (f.Column.empty() && f.Ais.empty()) {
          int y = 0, m = 0, day = 0;
          CivilFromDays(DaysFromCivil(row.Year, row.Month, row.Day) + f.Days, &y, &m, &day);
          value = Two(day) + "/" + Two(m) + "/" + std::to_string(y);
        }
        break;
      case FieldKind::Counter: {
        std::string digits = std::to_string(row.Counter < 0 ? -row.Counter : row.Counter);
        if (static_cast<int>(digits.size()) < f.Digits)
          digits.insert(0, static_cast<std::size_t>(f.Digits) - digits.size(), '0');
        value = (row.Counter < 0 ? "-" : "") + digits;
        break;
      }
      case FieldKind::Line: {
        const double s = f.StrokeMm;
        if (f.WidthMm >= f.HeightMm)
          out.Rects.push_back({Box{f.LeftMm, f.TopMm + (f.HeightMm - s) / 2, f.LeftMm + f.WidthMm,
                                   f.TopMm + (f.HeightMm + s) / 2}});
        else
          out.Rects.push_back({Box{f.LeftMm + (f.WidthMm - s) / 2, f.TopMm,
                                   f.LeftMm + (f.WidthMm + s) / 2, f.TopMm + f.HeightMm}});
        continue;
      }
      case FieldKind::Frame: {
        const double s = f.StrokeMm, l = f.LeftMm, t = f.TopMm, r = l + f.WidthMm,
                     b = t + f.HeightMm;
        out.Rects.push_back({Box{l, t, r, t + s}});
        out.Rects.push_back({Box{l, b - s, r, b}});
        out.Rects.push_back({Box{l, t + s, l + s, b - s}});
        out.Rects.push_back({Box{r - s, t + s, r, b - s}});
        continue;
      }
      case FieldKind::DigitalLink: {
        // The GTIN of an EAN/UPC (a UPC-E expanded), or the AIs of an element string.
        std::u16string code;
        const Symbol resolved = Resolve({row.Code, row.Chosen, std::nullopt, {}});
        if (!f.Ais.empty() || RowOf(resolved.Kind).IsGs1()) {
          Field ais = f;
          if (ais.Ais.empty()) ais.Ais = "01";
          gs1::ElementString s;
          if (Error e = AiElements(ais, row, &s)) return refused(e.message());
          code = FromUtf8(gs1::HumanReadable(s));
        } else {
          if (resolved.Refusal) return refused(resolved.Refusal.message());
          std::u16string digits =
              RowOf(resolved.Kind).ZeroSuppressed ? ExpandUpcE(resolved.Digits) : resolved.Digits;
          if (digits.size() < 14) digits.insert(0, 14 - digits.size(), u'0');
          code = u"(01)" + digits;
        }
        SymbologyChoice chosen = Symbology::Gs1Qr;
        if (!f.Symbology.empty() && !ParseSymbologyChoice(f.Symbology, &chosen))
          return refused("tipo di simbolo \"" + f.Symbology + "\" sconosciuto");
        LabelSettings s = settings;
        s.TextLines = 0;
        s.DigitalLinkQr = false;
        s.ModuleMm.reset();  // the 2D symbol's own X, fitted to its box
        s.Gs1.Content = Gs1Content2D::DigitalLink;
        s.Gs1.MatrixText = false;  // the EAN/UPC shows the GTIN
        s.Gs1.PartOfLabel = true;
        LabelPlan plan;
        if (Error e = PlanLabel(f.WidthMm, f.HeightMm, s, code, &plan, chosen))
          return refused(e.message());
        LabelContent content;
        content.Code = code;
        content.Chosen = chosen;
        const Drawing symbol = DrawLabel(plan, content);
        double left = f.LeftMm, top = f.TopMm;
        if (plan.Dpi) {
          const double dot = 25.4 / *plan.Dpi;
          left = std::round((left + plan.SymbolLeftMm) / dot) * dot - plan.SymbolLeftMm;
          top = std::round((top + plan.SymbolTopMm) / dot) * dot - plan.SymbolTopMm;
        }
        PlaceDrawing(out, symbol, left, top);
        if (symbols) symbols->push_back({i, plan, content});
        continue;
      }
      case FieldKind::Symbol: {
        std::u16string code = row.Code;
        SymbologyChoice chosen = row.Chosen;
        if (!f.Symbology.empty() && !ParseSymbologyChoice(f.Symbology, &chosen))
          return refused("tipo di simbolo \"" + f.Symbology + "\" sconosciuto");
        if (!f.Ais.empty()) {
          gs1::ElementString s;
          if (Error e = AiElements(f, row, &s)) return refused(e.message());
          code = FromUtf8(gs1::HumanReadable(s));
        } else if (!f.Column.empty()) {
          std::size_t column = 0;
          if (Error e = ColumnIndex(f, row, &column)) return refused(e.message());
          code = FromUtf8(row.Cells[column]);
        }
        LabelSettings s = settings;
        s.TextLines = 0;
        s.DigitalLinkQr = false;
        // A part of the row's element string: its requisites were the whole row's.
        if (!f.Ais.empty()) s.Gs1.PartOfLabel = true;
        LabelPlan plan;
        if (Error e = PlanLabel(f.WidthMm, f.HeightMm, s, code, &plan, chosen))
          return refused(e.message());
        LabelContent content;
        content.Code = code;
        content.Chosen = chosen;
        const Drawing symbol = DrawLabel(plan, content);
        double left = f.LeftMm, top = f.TopMm;
        if (plan.Dpi) {
          // The symbol on the device's dots, the label's corner being on them.
          const double dot = 25.4 / *plan.Dpi;
          left = std::round((left + plan.SymbolLeftMm) / dot) * dot - plan.SymbolLeftMm;
          top = std::round((top + plan.SymbolTopMm) / dot) * dot - plan.SymbolTopMm;
        }
        PlaceDrawing(out, symbol, left, top);
        if (symbols) symbols->push_back({i, plan, content});
        continue;
      }
    }
    value = f.Before + value;
    DrawText(out, f, FromUtf8(value));
  }
  *label = std::move(out);
  return {};
}

}  // namespace codicebarre::design
