#pragma once
// The command line's lists are read by the one list reader both programs share (lists/): a text
// list (CSV, TSV) or a workbook's sheet, in rows checked one by one. Its names, as the command
// line's code calls them.
#include "lists/csv.h"
#include "lists/fold.h"
#include "lists/list.h"
#include "lists/list_text.h"

namespace codicebarre::cli {

using lists::AsksOptionalColumnByNumber;
using lists::CheckListEncoding;
using lists::CheckListLayout;
using lists::CountListLines;
using lists::CountSheetLines;
using lists::CsvListParser;
using lists::FoldForComparison;
using lists::HasFormatCharacter;
using lists::kMaxListLine;
using lists::kMaxListLineScan;
using lists::kMaxListRecord;
using lists::kMaxListScan;
using lists::kWindows1252Note;
using lists::ListColumn;
using lists::ListEncoding;
using lists::ListEncodingCheck;
using lists::ListHeader;
using lists::ListLayout;
using lists::ListLine;
using lists::ListReader;
using lists::ListRecord;
using lists::ListSeparator;
using lists::ListTextDecoder;
using lists::ParseListColumns;
using lists::ParseListEncoding;
using lists::ParseListHeader;
using lists::ParseListSeparator;
using lists::ParseOneColumn;
using lists::ParseTextColumns;
using lists::ReadWorkbookList;
using lists::WidestListRecord;
using lists::WidestSheetRow;

}  // namespace codicebarre::cli
