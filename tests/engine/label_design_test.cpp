// Label designs: the .etichetta file written and read back to the same value (keys unknown to
// the program kept), its refusals in Italian, the check field by field, the fields drawn inside
// their boxes, counters and dates.
#include "engine/label_design/label_design.h"

#include <gtest/gtest.h>

#include <clocale>
#include <set>

#include "util/unicode.h"

namespace codicebarre::design {
namespace {

LabelDesign Sample() {
  LabelDesign d;
  d.Name = "Scaffale \"bio\" è";
  d.WidthMm = 70;
  d.HeightMm = 37;
  d.CornerMm = 2;
  auto add = [&d](FieldKind k, double x, double y, double w, double h) -> Field& {
    Field f;
    f.Kind = k;
    f.LeftMm = x;
    f.TopMm = y;
    f.WidthMm = w;
    f.HeightMm = h;
    d.Fields.push_back(f);
    return d.Fields.back();
  };
  add(FieldKind::Symbol, 2, 1, 44, 25);
  Field& name = add(FieldKind::Text, 2, 26, 66, 6);
  name.Column = "nome";
  name.Bold = true;
  name.Wrap = true;
  name.SizePt = 9;
  name.Alignment = Align::Centre;
  add(FieldKind::Price, 47, 8, 21, 8).Column = "3";
  Field& date = add(FieldKind::Date, 2, 32, 40, 4);
  date.Days = 30;
  date.Before = "entro il ";
  date.SizePt = 7;
  Field& counter = add(FieldKind::Counter, 47, 32, 21, 4);
  counter.Start = 100;
  counter.Step = 5;
  counter.Digits = 6;
  counter.PerCopy = false;
  counter.SizePt = 7;
  add(FieldKind::Line, 0, 31, 70, 1).StrokeMm = 0.2;
  add(FieldKind::Frame, 0.5, 0.5, 69, 36);
  return d;
}

TEST(LabelDesign, TheFileReadsBackToTheSameDesignKeepingUnknownKeys) {
  LabelDesign d = Sample();
  d.Unknown.emplace_back("colore", "\"blu\"");
  d.Fields[1].Unknown.emplace_back("ombra", "{\"x\": [1, 2.5, null]}");
  const std::string text = ToJson(d);
  EXPECT_NE(text.find("\"versione\": 1"), std::string::npos) << text;
  LabelDesign back;
  ASSERT_FALSE(FromJson(text, &back)) << text;
  EXPECT_EQ(back, d);
  EXPECT_EQ(ToJson(back), text);
  // Written by hand: a byte order mark, blanks, escapes, keys in any order.
  const std::string hand =
      "\xEF\xBB\xBF{ \"campi\": [ {\"altezza\": 5, \"tipo\": \"testo\", \"testo\": "
      "\"Caff\\u00e8 \\ud83d\\ude00\\n\", \"x\": 1, \"y\": 1, \"larghezza\": 20} ],\n"
      " \"versione\": 1, \"larghezza\": 30, \"altezza\": 20, \"futuro\": true }";
  ASSERT_FALSE(FromJson(hand, &back));
  ASSERT_EQ(back.Fields.size(), 1u);
  EXPECT_EQ(back.Fields[0].Text, "Caff\xC3\xA8 \xF0\x9F\x98\x80\n");
  ASSERT_EQ(back.Unknown.size(), 1u);
  EXPECT_EQ(back.Unknown[0].second, "true");
}

// A window runs under the user's locale, whose decimal mark may be a comma: the file keeps its
// point.
TEST(LabelDesign, NumbersKeepTheirPointUnderAnItalianLocale) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "it_IT.UTF-8")) GTEST_SKIP() << "no it_IT.UTF-8 locale here";
  LabelDesign d;
  const Error e = FromJson("{\"versione\": 1, \"larghezza\": 70.25, \"altezza\": -3.5e1}", &d);
  const std::string text = ToJson(d);
  std::setlocale(LC_NUMERIC, before.c_str());
  ASSERT_FALSE(e) << e.message();
  EXPECT_EQ(d.WidthMm, 70.25);
  EXPECT_EQ(d.HeightMm, -35);
  EXPECT_NE(text.find("\"larghezza\": 70.25"), std::string::npos) << text;
}

TEST(LabelDesign, FilesThatAreNoDesignAreRefusedInItalian) {
  const struct {
    const char* text;
    const char* said;
  } cases[] = {
      {"{\"versione\": 2, \"campi\": []}", "più nuova di questo programma"},
      {"{\"campi\": []}", "manca \"versione\""},
      {"{\"versione\": 1,\n \"larghezza\": }", "JSON non valido alla riga 2"},
      {"{\"versione\": 1, \"larghezza\": \"70\"}", "\"larghezza\": serve un numero"},
      {"{\"versione\": 1, \"campi\": [{\"tipo\": \"cerchio\"}]}", "campo 1, \"tipo\": \"cerchio\""},
      {"{\"versione\": 1, \"campi\": [{\"x\": 1}]}", "campo 1: manca \"tipo\""},
      {"[1, 2]", "non è un oggetto"},
      {"{\"versione\": 1} x", "testo in più"},
      {"{\"versione\": 1, \"nome\": \"\\ud800\"}", "surrogata"},
      {"", "manca un valore"},
  };
  for (const auto& c : cases) {
    LabelDesign d;
    const Error e = FromJson(c.text, &d);
    ASSERT_TRUE(e) << c.text;
    EXPECT_NE(e.message().find(c.said), std::string::npos) << c.text << ": " << e.message();
  }
  // Deeply nested: refused, no overflow.
  std::string deep =
      "{\"versione\": 1, \"x\": " + std::string(10000, '[') + std::string(10000, ']') + "}";
  LabelDesign d;
  EXPECT_TRUE(FromJson(deep, &d));
}

TEST(LabelDesign, TheCheckNamesEachFieldAndWhatIsWrong) {
  EXPECT_TRUE(Check(Sample()).empty());
  LabelDesign d = Sample();
  d.Fields[1].LeftMm = 10;    // 10 + 66 > 70
  d.Fields[2].Rotation = 90;  // not drawn yet
  d.Fields[3].Rotation = 45;
  d.Fields[4].Step = 0;
  d.Fields[5].StrokeMm = 0;
  d.Fields[1].SizePt = 100;
  const std::vector<Problem> problems = Check(d);
  std::set<std::size_t> fields;
  for (const Problem& p : problems) {
    ASSERT_TRUE(p.FieldIndex);
    fields.insert(*p.FieldIndex);
  }
  EXPECT_EQ(fields, (std::set<std::size_t>{1, 2, 3, 4, 5}));
  std::string all;
  for (const Problem& p : problems) all += Describe(p, d) + "\n";
  for (const char* said :
       {"campo 2 (testo): esce dall'etichetta", "campo 2 (testo): corpo di 100 punti",
        "campo 3 (prezzo): rotazione di 90°: non ancora disegnata",
        "campo 4 (data): rotazione di 45°: vale 0, 90, 180 o 270",
        "campo 5 (contatore): il passo del contatore è 0", "campo 6 (linea): spessore"})
    EXPECT_NE(all.find(said), std::string::npos) << said << "\n" << all;
  LabelDesign empty;
  ASSERT_EQ(Check(empty).size(), 1u);
  EXPECT_EQ(Check(empty)[0].Message, "il modello non ha campi");
}

RowData Row() {
  RowData r;
  r.Code = u"5901234123457";
  r.Cells = {"5901234123457",
             "Olio extravergine di oliva in bottiglia di vetro scuro da un litro, spremuto a "
             "freddo in Puglia",
             "1.29"};
  r.Titles = {"ean", "nome", "prezzo"};
  r.Year = 2027;
  r.Month = 12;
  r.Day = 20;
  r.Counter = 105;
  return r;
}

// Every field's ink inside its box: the symbol's bars and text, the lines of a wrapped name; the
// price in the Italian form, the date today + 30 days across a year's end, the counter with its
// zeros.
TEST(LabelDesign, FieldsAreDrawnInsideTheirBoxes) {
  const LabelDesign d = Sample();
  Drawing label;
  ASSERT_FALSE(DrawDesign(d, Row(), LabelSettings{}, &label));
  EXPECT_EQ(label.Width, 70);
  EXPECT_EQ(label.Height, 37);
  std::vector<std::u16string> texts;
  for (const GlyphRun& g : label.Glyphs)
    if (g.AsText) texts.push_back(g.Text);
  const auto has = [&](const std::u16string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  };
  EXPECT_TRUE(has(u"€ 1,29"));
  EXPECT_TRUE(has(u"entro il 19/01/2028"));
  EXPECT_TRUE(has(u"000105"));
  // The long name wraps into the lines its box holds; the last one cut with "…".
  int nameLines = 0;
  for (const GlyphRun& g : label.Glyphs) {
    if (!g.AsText || g.X < 1.9 || g.Baseline < 26 || g.Baseline > 32) continue;
    ++nameLines;
  }
  EXPECT_GE(nameLines, 2);
  // Each glyph run's box, by its advances, within its field's.
  for (const GlyphRun& g : label.Glyphs) {
    if (!g.AsText || g.Face != gfx::Typeface::Sans) continue;
    double w = 0;
    for (std::size_t i = 0; i < g.Text.size();)
      w += gfx::OutlineOf(gfx::Typeface::Sans, NextCodePoint(g.Text, i)).Advance;
    bool inside = false;
    for (const Field& f : d.Fields)
      inside |= g.X >= f.LeftMm - 1e-6 && g.X + w * g.Size <= f.LeftMm + f.WidthMm + 1e-6 &&
                g.Baseline - g.Size * 0.905 >= f.TopMm - 1e-6 &&
                g.Baseline + g.Size * 0.212 <= f.TopMm + f.HeightMm + 1e-6;
    EXPECT_TRUE(inside) << ToUtf8(g.Text);
  }
  // The symbol's bars within its box.
  for (const FilledRect& r : label.Rects) {
    if (!r.Bar) continue;
    EXPECT_GE(r.Area.Left, 2 - 1e-6);
    EXPECT_LE(r.Area.Right, 46 + 1e-6);
    EXPECT_GE(r.Area.Top, 1 - 1e-6);
    EXPECT_LE(r.Area.Bottom, 26 + 1e-6);
  }
}

TEST(LabelDesign, AFieldThatCannotBeDrawnIsNamed) {
  LabelDesign d = Sample();
  RowData r = Row();
  r.Cells[2] = "uno e venti";
  Drawing label;
  Error e = DrawDesign(d, r, LabelSettings{}, &label);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.message().rfind("campo 3 (prezzo): ", 0), 0u) << e.message();
  d.Fields[1].Column = "descrizione";
  e = DrawDesign(d, Row(), LabelSettings{}, &label);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.message(),
            "campo 2 (testo): colonna \"descrizione\": non c'è fra le intestazioni "
            "dell'elenco");
  d = Sample();
  d.Fields[0].HeightMm = 8;  // no EAN-13 stands 8 mm high
  e = DrawDesign(d, Row(), LabelSettings{}, &label);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.message().rfind("campo 1 (simbolo): etichetta di 44 × 8 mm troppo piccola", 0), 0u)
      << e.message();
}

// A counter per copy numbers every copy; per label, the copies of a row share its number.
TEST(LabelDesign, CountersGoByCopyOrByLabel) {
  Field f;
  f.Kind = FieldKind::Counter;
  f.Start = 1;
  f.Step = 1;
  std::set<long long> seen;
  for (long long label = 0; label < 7; ++label)
    for (long long copy = 0; copy < 3; ++copy)
      EXPECT_TRUE(seen.insert(CounterValue(f, label, copy, 3)).second);
  EXPECT_EQ(*seen.begin(), 1);
  EXPECT_EQ(*seen.rbegin(), 21);
  f.PerCopy = false;
  EXPECT_EQ(CounterValue(f, 4, 0, 3), CounterValue(f, 4, 2, 3));
  EXPECT_EQ(CounterValue(f, 4, 2, 3, 1000, 10), 1040);
}

TEST(LabelDesign, TheBuiltInDesigns) {
  for (const std::string& name : BuiltInNames()) {
    LabelDesign d;
    ASSERT_TRUE(BuiltIn(name, 70, 37, &d)) << name;
    EXPECT_TRUE(Check(d).empty()) << name;
    LabelDesign back;
    ASSERT_FALSE(FromJson(ToJson(d), &back)) << name;
    EXPECT_EQ(back, d) << name;
  }
  LabelDesign d;
  EXPECT_FALSE(BuiltIn("nessuno", 70, 37, &d));
  ASSERT_TRUE(BuiltIn("logistica", 70, 37, &d));
  EXPECT_EQ(d.WidthMm, 105);  // A6, whatever the label asked
  EXPECT_EQ(d.HeightMm, 148);
}

}  // namespace
}  // namespace codicebarre::design
