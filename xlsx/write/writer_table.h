#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/model/worksheet.h"
#include "xlsx/write/xml_writer.h"

namespace xlsx {

struct CellRange {
  int first_row = 0, first_col = 0, last_row = 0, last_col = 0;
};

// "A4:Y14" or "A4" (case-insensitive). Nothing when it is not a range inside XFD1048576 whose
// first cell is above and left of its last.
std::optional<CellRange> parse_range(std::string_view ref);

// The column names of a table: the texts of its header cells, made unique (ignoring ASCII case,
// as the applications do) by appending 2, 3, ...; an empty header cell is named "Column<n>".
// The sheet writer writes these names into the header cells, so names and cells always agree.
std::vector<std::string> table_column_names(const Worksheet& ws, const Table& table,
                                            const CellRange& range);

// Writes xl/tables/table<id>.xml. `id` is unique in the workbook. REQUIRES: the ref parses.
void write_table(XmlWriter& w, const Worksheet& ws, const Table& table, int id);

}  // namespace xlsx
