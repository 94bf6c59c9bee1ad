#pragma once
// Numbers as a person types them and as the Italian messages and reports write them: the same
// under every locale of the C library and of Qt, a decimal comma out, either mark in, never an
// exponent or a thousands separator. Every number the user types or reads passes through here.
#include <optional>
#include <string>
#include <string_view>

namespace codicebarre {

// Exactly that many decimals: DecimalComma(0.3387, 3) is "0,339".
std::string DecimalComma(double value, int decimals);

// At most that many decimals, trailing zeros and a bare comma dropped: ShortDecimal(38.10, 2) is
// "38,1", ShortDecimal(70, 2) is "70".
std::string ShortDecimal(double value, int decimals);

// At most two decimals, rounded to the nearest hundredth, with a point whatever the locale: "50",
// "99.1", "63.5" (printers' and print queues' millimetres).
std::string HundredthsWithPoint(double value);

// Rounded to a whole number, with no grouping: "9921", "1000000000000" (a size of any magnitude).
std::string WholeNumber(long double value);

// As printf's "%g" writes it (six significant digits), with a decimal comma: "300", "203,2".
std::string GeneralDecimal(double value);

// A number as typed: an optional sign, digits and at most one decimal mark, "," or "." (whichever
// is there is the mark); no exponent, no grouping, no blank, no infinity. Nothing for anything
// else; then *why, when given, holds the refusal of a number written with two marks or one mark
// twice ("«1.290,00»: scrivere il numero senza separatore delle migliaia") and is left empty for
// other text, which the caller words for what it expected.
std::optional<double> ReadDecimal(std::string_view text, std::string* why = nullptr);

// How many decimals the number as typed has (digits after its mark); 0 without one. Meant for
// text ReadDecimal took.
int DecimalsTyped(std::string_view text);

// The price line of a label, the same in every program: "€ 1,29" for "1,29", "1.29", "€1,29",
// "1,29 €", "EUR 1,29" or "1,29 eur" (one sign, whatever the cell held); "" for an empty or blank
// text. Nothing for text that is no price; *why then says why, in Italian, naming the text:
// "«1.290,00»: scrivere il prezzo senza separatore delle migliaia", "«1,299»: un prezzo ha al più
// due decimali", or "prezzo "abc" non valido: scrivere per esempio 1,99".
std::optional<std::string> PriceLine(std::string_view typed, std::string* why = nullptr);

}  // namespace codicebarre
