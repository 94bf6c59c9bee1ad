#pragma once
// GS1 element strings: "(01)05901234123457(17)271231(10)L1" read into its Application
// Identifiers, each checked against GS1's table of AIs (length, characters, check digits, dates),
// and written out again as the symbols carry them: the data after FNC1 with its separators, the
// human-readable line, and the GS1 Digital Link address.
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace codicebarre::gs1 {

// One Application Identifier with its data, both as typed (ASCII).
struct Element {
  std::string Ai;
  std::string Data;
  friend bool operator==(const Element&, const Element&) = default;
};

struct ElementString {
  std::vector<Element> Elements;
  // Read from a GS1 Digital Link URI: its scheme, domain and path before the primary key,
  // "https://example.com/dl"; empty for an element string.
  std::string Resolver;
};

// The group separator (FNC1 as data) that ends an element of variable length in FNC1Data.
inline constexpr char kGroupSeparator = '\x1D';

// Reads an element string written with its AIs in round or square brackets, "(01)…(10)…" or
// "[01]…[10]…" (the first character decides; with round brackets a "(" cannot be data); as a
// scanner gives it, the AIs and data run together with "^", "<GS>" or the group separator for
// FNC1 ("^0105901234123457^10L1", after a symbology identifier as "]d2" if any); or an
// uncompressed GS1 Digital Link URI ("https://example.com/01/05901234123457/10/L1?17=271231",
// any domain and path, its key's qualifiers in their order, percent-escapes read). Bare digits,
// 8, 12, 13 or 14 of them, are read as the GTIN (01), padded with zeros to 14. Every AI must be
// one of GS1's table (engine/gs1_ai_table.h) and its data valid, its required AIs present and
// none it excludes; the message (Italian, UTF-8) names the AI, the rule and the position.
// checkPairs false: the AIs that require or exclude others are left to a check of the whole
// label (a GS1 logistic label's symbols each carry a part of one element string).
Error ParseElementString(std::string_view text, ElementString* out, bool checkPairs = true);

// The element string as it is encoded after the leading FNC1: AIs and data in the typed order,
// each element whose AI has no length predefined by GS1 followed by kGroupSeparator unless it
// is the last.
std::string FNC1Data(const ElementString& elements);

// The human-readable line: every AI in round brackets before its data.
std::string HumanReadable(const ElementString& elements);

// The characters a linear symbol counts against GS1's limit of 48: AIs, data and separators.
std::size_t DataCharacters(const ElementString& elements);

// The default resolver of GS1 Digital Link addresses.
inline constexpr std::string_view kDefaultResolver = "https://id.gs1.org";

// The GS1 Digital Link address: the resolver (http:// or https:// in any case, written in small
// letters, and a host with a port of 1 to 65535 if any, no user or password; any path; a final
// "/" dropped), the primary key ((01) GTIN, else (00) SSCC, else the string's first key: (253),
// (414), (8004)...), its qualifiers in the path in GS1's order ((22), (10), (21) for the GTIN),
// every other AI a query parameter, reserved characters percent-encoded. Refused without a
// primary key, with an unusable resolver, with an AI GS1 does not allow as a query parameter,
// or with a path AI whose value is "." or "..", which a browser resolves away.
Error DigitalLinkAddress(const ElementString& elements, std::string_view resolver,
                         std::string* out);

// The GS1 check digit of the digits before it (weights 3 and 1 from the right).
int Mod10CheckDigit(std::string_view digits);

}  // namespace codicebarre::gs1
