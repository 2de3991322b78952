#pragma once

#include <string>
#include <vector>

#include "xlsx/model/worksheet.h"
#include "xlsx/read/reader_styles.h"
#include "xlsx/read/text_budget.h"
#include "xlsx/read/zip_reader.h"

namespace xlsx {

// What every worksheet of one workbook reads against.
struct SheetContext {
  const ZipPackage& package;
  const std::vector<Text>& shared_strings;
  const CellFormats& formats;
  TextBudget& text_budget;
  bool date1904 = false;
  bool formula_texts = false;  // keep each formula cell's text (ReadOptions)
};

// Streams one worksheet part into `sheet`: cell values (formula cells as their cached value),
// the formula cells without a stored value, the formula texts when the context asks for them,
// style ids, column widths, the default column width and row heights. The part is never held
// whole. Throws Error naming the file, the part and the line for anything malformed, and for
// cell texts past the context's budget.
void read_sheet(const SheetContext& context, const std::string& part, Worksheet& sheet);

}  // namespace xlsx
