// The table of kinds: one row for each kind, found by its kind and its option, what read-back
// and the options take from it; and Resolve, which gives the symbol of a typed code once.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/gs1_symbols.h"
#include "engine/symbology/kinds.h"
#include "engine/symbology/resolve.h"
#include "util/unicode.h"

namespace codicebarre {
namespace {

TEST(KindTable, EveryKindHasOneRowFoundByItsKindAndItsOption) {
  std::set<Symbology> kinds;
  std::set<std::string> options;
  for (const KindRow* row : Kinds()) {
    SCOPED_TRACE(row->Name);
    EXPECT_TRUE(kinds.insert(row->Kind).second);
    EXPECT_TRUE(options.insert(row->Option).second);
    EXPECT_EQ(&RowOf(row->Kind), row);
    SymbologyChoice choice;
    ASSERT_TRUE(ParseSymbologyChoice(row->Option, &choice));
    EXPECT_EQ(choice, row->Kind);
    EXPECT_STREQ(SymbologyName(row->Kind), row->Name);
    // The reader's ask: formats always; a GS1 identifier exactly for the GS1 symbols. Every kind
    // goes on labels, and only the carton symbols' bars are cut to a height of their own.
    EXPECT_STRNE(row->ReaderFormats, "");
    EXPECT_EQ(*row->ReaderIdentifier != '\0', row->IsGs1());
    EXPECT_TRUE(row->OnLabels);
    EXPECT_EQ(row->LabelCut == LabelBarCut::Millimetres, row->LeastLabelBarsMm > 0);
    ASSERT_NE(row->Parts, nullptr);
    EXPECT_LE(row->Range.LeastMm, row->Range.NominalMm);
    EXPECT_LE(row->Range.NominalMm, row->Range.MostMm);
  }
  EXPECT_EQ(kinds.size(), 17u);
  EXPECT_EQ(SymbologyChoices(),
            "auto|ean-13|ean-8|upc-a|upc-e|isbn|issn|ismn|variable-measure|itf-14|gs1-128|gs1-qr|"
            "gs1-datamatrix|datamatrix-dl|"
            "databar|databar-truncated|databar-stacked|databar-stacked-omni");
}

TEST(KindTable, AReadIsReportedUnderTheKindOfItsFormat) {
  EXPECT_EQ(RowReadAs("EAN-13")->Kind, Symbology::Ean13);
  EXPECT_EQ(RowReadAs("UPC-A")->Kind, Symbology::UpcA);
  EXPECT_EQ(RowReadAs("EAN-8")->Kind, Symbology::Ean8);
  EXPECT_EQ(RowReadAs("UPC-E")->Kind, Symbology::UpcE);
  EXPECT_EQ(RowReadAs("Code128"), nullptr);
  EXPECT_TRUE(IsGs1(Symbology::Gs1_128));
  EXPECT_FALSE(IsGs1(Symbology::Isbn));
  EXPECT_STREQ(SymbologyName(Symbology::Gs1DataMatrix), "GS1 DataMatrix");
  EXPECT_DOUBLE_EQ(ModuleRangeOf(Symbology::Itf14).LeastMm, 0.495);
  EXPECT_DOUBLE_EQ(ModuleRangeOf(Symbology::UpcE).NominalMm, 0.330);
}

// Resolve: one typed code, once, into the symbol drawn with the input rule's verdict.
TEST(Resolve, EachKindGivesItsSymbolWithTheRulesVerdict) {
  struct Case {
    std::u16string text;
    SymbologyChoice chosen;
    std::optional<int> indicator;
    std::u16string addOn;
    Symbology kind;
    SymbolForm form;
    std::u16string code, digits, add, title;
    std::string elements;
    bool refused;
    bool warned;
  };
  const Case cases[] = {
      {u" 5901234123457 ",
       {},
       {},
       {},
       Symbology::Ean13,
       SymbolForm::Ean13,
       u"5901234123457",
       u"5901234123457",
       u"",
       u"",
       "",
       false,
       false},
      {u"036000291452",
       {},
       {},
       u"12",
       Symbology::UpcA,
       SymbolForm::Ean13,
       u"036000291452+12",
       u"0036000291452",
       u"12",
       u"",
       "",
       false,
       false},
      {u"96385075",
       {},
       {},
       {},
       Symbology::Ean8,
       SymbolForm::Ean8,
       u"96385075",
       u"96385075",
       u"",
       u"",
       "",
       false,
       true},
      {u"012345000058",
       Symbology::UpcE,
       {},
       {},
       Symbology::UpcE,
       SymbolForm::UpcE,
       u"012345000058",
       u"01234558",
       u"",
       u"",
       "",
       false,
       false},
      {u"978-88-06-23570-3",
       Symbology::Isbn,
       {},
       {},
       Symbology::Isbn,
       SymbolForm::Ean13,
       u"978-88-06-23570-3",
       u"9788806235703",
       u"",
       u"ISBN 978-88-06-23570-3",
       "",
       false,
       false},
      {u"12A",
       Symbology::Ean13,
       {},
       {},
       Symbology::Ean13,
       SymbolForm::Ean13,
       u"12A",
       u"12A",
       u"",
       u"",
       "",
       true,
       false},
      {u"5901234123457",
       Symbology::Itf14,
       1,
       {},
       Symbology::Itf14,
       SymbolForm::Ean13,
       u"15901234123454",
       u"15901234123454",
       u"",
       u"",
       "(01)15901234123454",
       false,
       false},
      {u"(01)05901234123457(10)AB+1",
       Symbology::Gs1_128,
       {},
       {},
       Symbology::Gs1_128,
       SymbolForm::Ean13,
       u"(01)05901234123457(10)AB+1",
       u"(01)05901234123457(10)AB+1",
       u"",
       u"",
       "(01)05901234123457(10)AB+1",
       false,
       false},
      {u"12",
       Symbology::Itf14,
       3,
       {},
       Symbology::Itf14,
       SymbolForm::Ean13,
       u"12",
       u"12",
       u"",
       u"",
       "",
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    const Symbol s = Resolve({c.text, c.chosen, c.indicator, c.addOn});
    EXPECT_EQ(s.Kind, c.kind);
    EXPECT_EQ(s.Form, c.form);
    EXPECT_EQ(s.Code, c.code);
    EXPECT_EQ(s.Digits, c.digits);
    EXPECT_EQ(s.AddOn, c.add);
    EXPECT_EQ(s.Title, c.title);
    EXPECT_EQ(s.ElementString, c.elements);
    EXPECT_EQ(static_cast<bool>(s.Refusal), c.refused) << s.Refusal.message();
    EXPECT_EQ(!s.Warning.empty(), c.warned) << s.Warning;
  }
}

TEST(Resolve, AnIndicatorSaysWhatItBuiltAndABlankIsNoted) {
  const Symbol gtin = Resolve({u"5901234123458", Symbology::Gs1_128, 1, {}});
  EXPECT_FALSE(gtin.Refusal);
  EXPECT_NE(gtin.Note.find("GTIN-14"), std::string::npos) << gtin.Note;
  // The warning is the GTIN-13's; what is drawn in spite of it is said apart, in one wording for
  // both programs.
  EXPECT_EQ(gtin.Warning, "GTIN-13 con cifra di controllo errata: dovrebbe essere 7, non 8");
  EXPECT_EQ(gtin.Drawn, ": il GTIN-14 \u00e8 calcolato dalle prime 12 cifre");
  EXPECT_EQ(gtin.Code, u"15901234123454");
  // The check mode decides what becomes of the warning: refused (verify, add) or dropped (none).
  SymbolRequest verify{u"5901234123458", Symbology::Gs1_128, 1, {}, CheckMode::Verify};
  EXPECT_EQ(Resolve(verify).Refusal.message(),
            "verifica: GTIN-13 con cifra di controllo errata: dovrebbe essere 7, non 8");
  SymbolRequest none{u"5901234123458", Symbology::Gs1_128, 1, {}, CheckMode::None};
  EXPECT_FALSE(Resolve(none).Refusal);
  EXPECT_EQ(Resolve(none).Warning, "");
  EXPECT_TRUE(Resolve({u" 96385074", {}, {}, {}}).Trimmed);
  // The EAN/UPC family takes no indicator.
  EXPECT_EQ(Resolve({u"5901234123457", Symbology::Ean13, 1, {}}).Code, u"5901234123457");
}

// The check modes, once for every caller: --check add completes the digit (and says when twelve
// digits were a UPC-A already), verify refuses a wrong one, none draws the text untouched.
TEST(Resolve, TheCheckModeDecidesWhatIsDrawn) {
  const struct {
    std::u16string typed;
    SymbologyChoice chosen;
    CheckMode mode;
    std::u16string code;
    const char* refusal;  // the start of the refusal, or nullptr
    bool warned;
  } cases[] = {
      {u"590123412345", {}, CheckMode::Add, u"5901234123457", nullptr, false},
      {u"590123412345", Symbology::Ean13, CheckMode::Add, u"5901234123457", nullptr, false},
      {u"5901234123458", {}, CheckMode::Verify, u"5901234123458", "verifica: ", false},
      {u"5901234123458", Symbology::Ean13, CheckMode::Verify, u"5901234123458",
       "verifica: ", false},
      {u"5901234123458", {}, CheckMode::Warn, u"5901234123458", nullptr, true},
      {u" 12A ", {}, CheckMode::None, u" 12A ", nullptr, false},
      {u" 12A ", {}, CheckMode::Warn, u"12A", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    const Symbol s = Resolve({c.typed, c.chosen, std::nullopt, {}, c.mode});
    EXPECT_EQ(s.Code, c.code);
    EXPECT_EQ(static_cast<bool>(s.Refusal), c.refusal != nullptr) << s.Refusal.message();
    if (c.refusal) {
      EXPECT_EQ(s.Refusal.message().rfind(c.refusal, 0), 0u) << s.Refusal.message();
    }
    EXPECT_EQ(!s.Warning.empty(), c.warned) << s.Warning;
  }
}

}  // namespace
}  // namespace codicebarre
