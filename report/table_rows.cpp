/*
 * Rejects key columns that a sheet does not reach and collects header names for a pair of sheets.
 * The two functions share no state: the check reports by exception, and the name lookup falls back
 * from left to right separately for each column.
 */
#include "report/table_rows.h"

#include "matching/text_form.h"
#include "xlsx/model/cell_ref.h"

namespace report {
namespace {

// Text that is only whitespace counts as no name; other text is returned unstripped.
std::string name_of(const xlsx::Worksheet& ws, int row, int col) {
  const xlsx::CellValue& v = ws.value(row, col);
  if (!xlsx::has_value(v)) return {};
  std::string text = matching::text_form(v);
  return matching::strip_trailing_whitespace(text).empty() ? std::string() : text;
}

}  // namespace

void check_key_columns(const matching::CompareOptions& options, std::string_view sname1, int cmax1,
                       std::string_view sname2, int cmax2) {
  if (!options.keyed()) return;
  // Testing the last key alone covers the rest only while key_columns is ascending: with keys {1,
  // 4} and widths 3 and 4, 4 > 3 throws.
  const int last_key = options.key_columns.back();
  if (last_key <= cmax1 && last_key <= cmax2) return;
  auto width = [](std::string_view sname, int cmax) {
    // Width 0 has no column letter, so an empty sheet is reported as reaching A.
    return "「" + std::string(sname) + "」は " + std::to_string(cmax) + " 列（" +
           xlsx::column_letters(std::max(cmax, 1)) + " 列まで）";
  };
  throw KeyColumnError("キー列 " + xlsx::column_letters(last_key) + " がシートの範囲外です: " +
                       width(sname1, cmax1) + "、" + width(sname2, cmax2));
}

std::vector<std::pair<std::string, std::string>> column_names(const xlsx::Worksheet& ws1,
                                                              const xlsx::Worksheet& ws2,
                                                              int header_rows, int cmax) {
  std::vector<std::pair<std::string, std::string>> names;
  if (header_rows <= 0) return names;
  for (int c = 1; c <= cmax; ++c) {
    std::string name = name_of(ws1, header_rows, c);
    if (name.empty()) name = name_of(ws2, header_rows, c);
    if (!name.empty()) names.emplace_back(xlsx::column_letters(c), std::move(name));
  }
  return names;
}

}  // namespace report
