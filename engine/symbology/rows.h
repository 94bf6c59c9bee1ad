#pragma once
// The rows of the table, one defined in each family's file; table.cpp lists them.
#include "engine/symbology/kinds.h"

namespace codicebarre::kinds {

extern const KindRow kEan13;  // ean_upc.cpp
extern const KindRow kUpcA;
extern const KindRow kEan8;
extern const KindRow kUpcE;  // upc_e.cpp
extern const KindRow kIsbn;  // book_numbers.cpp
extern const KindRow kIssn;
extern const KindRow kIsmn;
extern const KindRow kItf14;          // itf14.cpp
extern const KindRow kGs1_128;        // gs1_128.cpp
extern const KindRow kGs1Qr;          // gs1_qr.cpp
extern const KindRow kGs1DataMatrix;  // gs1_datamatrix.cpp
extern const KindRow kDataMatrixDigitalLink;
extern const KindRow kDataBar;        // databar.cpp
extern const KindRow kDataBarTruncated;
extern const KindRow kDataBarStacked;
extern const KindRow kDataBarStackedOmni;
extern const KindRow kVariableMeasure;  // variable_measure.cpp

// The GS1 symbols' parts: the code whole, no add-on (drawn by engine/gs1_symbols.h).
void Gs1Parts(std::u16string_view main, std::u16string_view code, bool upcAsUpc,
              SymbolParts& parts);

}  // namespace codicebarre::kinds
