#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "xlsx/model/worksheet.h"
#include "xlsx/read/reader_styles.h"
#include "xlsx/read/text_budget.h"
#include "xlsx/read/text_pool.h"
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
  // Where set, the texts that cells hold of their own are kept once in it.
  TextPool* text_pool = nullptr;
  // Threads of its own for the rows of a long part (0: none), the stated size from which a part
  // is long, and the bytes of one stretch of rows such a thread reads at a time.
  int row_threads = 0;
  std::uint64_t stretches_from = std::uint64_t{8} << 20;
  std::size_t stretch_bytes = std::size_t{1} << 20;
  // Where set, counts the stretches whose rows the sheet took from row threads (for tests).
  std::size_t* stretches_read = nullptr;
};

// Streams one worksheet part into `sheet`: cell values (formula cells as their cached value),
// the formula cells without a stored value, the formula texts when the context asks for them,
// style ids, column widths, the default column width and row heights. The part is never held
// whole. Throws Error naming the file, the part and the line for anything malformed, and for
// cell texts past the context's budget.
void read_sheet(const SheetContext& context, const std::string& part, Worksheet& sheet);

}  // namespace xlsx
