#include "report/result_counts.h"

#include <algorithm>
#include <string>
#include <variant>

namespace report {
namespace {

constexpr int col_d = 4, col_e = 5, col_f = 6;

const xlsx::CellValue* value_in(const xlsx::Row& row, int col) {
  const auto it = std::lower_bound(row.cells.begin(), row.cells.end(), col,
                                   [](const xlsx::Cell& c, int k) { return c.col < k; });
  return it != row.cells.end() && it->col == col ? &it->value : nullptr;
}

bool is_flag(const xlsx::CellValue* v) {
  const auto* s = v != nullptr ? std::get_if<xlsx::Text>(v) : nullptr;
  return s != nullptr && (*s == "x" || *s == "X");
}

// "<>""": an empty cell and an empty text equal "", every other value differs.
bool is_filled(const xlsx::CellValue* v) {
  if (v == nullptr || !xlsx::has_value(*v)) return false;
  const auto* s = std::get_if<xlsx::Text>(v);
  return s == nullptr || !s->empty();
}

}  // namespace

ResultCounts count_results(const xlsx::Worksheet& detail) {
  ResultCounts counts;
  for (const xlsx::Row& row : detail.rows()) {
    if (!is_flag(value_in(row, col_f))) continue;
    ++counts.flagged;
    if (is_filled(value_in(row, col_d))) ++counts.checked1;
    if (is_filled(value_in(row, col_e))) ++counts.checked2;
  }
  return counts;
}

}  // namespace report
