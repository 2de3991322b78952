#pragma once

// Helpers shared by the report tests: reading cells by reference and building source rows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "matching/process_state.h"
#include "xlsx/cell_ref.h"
#include "xlsx/workbook.h"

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

// The process-wide fields these tests depend on, as a fresh process has them.
inline void reset_process_state() {
  auto& s = matching::process_state();
  s.diffstr.clear();
  s.diffcols.clear();
  s.diffstr3.clear();
  s.diffcols2.clear();
  s.diffstr2 = "target_columns=\"\"";
  s.tno = 0;
}

}  // namespace report::testing
