#pragma once

// Helpers shared by the report tests: reading cells by reference and building source rows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/table_names.h"
#include "xlsx/model/cell_ref.h"
#include "xlsx/model/workbook.h"

namespace report::testing {

inline xlsx::CellRef ref(std::string_view a1) { return xlsx::parse_cell_ref(a1); }

inline const xlsx::CellValue& at(const xlsx::Worksheet& ws, std::string_view a1) {
  const auto r = ref(a1);
  return ws.value(r.row, r.col);
}

inline const xlsx::Style& style_at(const xlsx::Worksheet& ws, std::string_view a1) {
  const auto r = ref(a1);
  return ws.style(r.row, r.col);
}

inline bool styled_at(const xlsx::Worksheet& ws, std::string_view a1) {
  const auto r = ref(a1);
  return ws.has_style(r.row, r.col);
}

inline xlsx::CellValue text(std::string s) { return xlsx::CellValue{std::move(s)}; }
inline xlsx::CellValue num(std::int64_t n) { return xlsx::CellValue{n}; }
inline const xlsx::CellValue none{};

// Writes `values` into row `row` from column A; a monostate leaves the cell unwritten.
inline void put_row(xlsx::Worksheet& ws, int row, const std::vector<xlsx::CellValue>& values) {
  for (std::size_t c = 0; c < values.size(); ++c) {
    if (xlsx::has_value(values[c])) ws.set_value(row, static_cast<int>(c) + 1, values[c]);
  }
}

inline xlsx::Fill solid(unsigned rgb) { return xlsx::Fill::solid(xlsx::Color::from_rgb(rgb)); }

inline xlsx::Font bold_only() {
  xlsx::Font f;
  f.bold = true;
  return f;
}

// The table name numbered `k` after `base`, the table counter's value when a test began:
// prefix "t_", base 4, k 1 give "t_table5".
inline std::string table_name(std::string_view prefix, int base, int k) {
  return std::string(prefix) + "table" + std::to_string(base + k);
}

}  // namespace report::testing
