/*
 * Counts the flagged rows of a detail sheet and, among those, the rows with a filled check column,
 * in one pass over its stored rows.
 */
#include "report/result_counts.h"

#include <variant>

namespace report {
namespace {

constexpr int col_d = 4, col_e = 5, col_f = 6;

bool is_flag(const xlsx::CellValue& v) {
  const auto* s = xlsx::get_if<xlsx::Text>(&v);
  return s != nullptr && (*s == "x" || *s == "X");
}

// "<>""": an empty cell and an empty text equal "", every other value differs.
bool is_filled(const xlsx::CellValue& v) {
  if (!xlsx::has_value(v)) return false;
  // A number counts as filled, even 0; only a text can be present and still empty.
  const auto* s = xlsx::get_if<xlsx::Text>(&v);
  return s == nullptr || !s->empty();
}

}  // namespace

ResultCounts count_results(const xlsx::Worksheet& detail) {
  ResultCounts counts;
  for (const xlsx::Row& row : detail.rows()) {
    if (!is_flag(detail.value(row.index, col_f))) continue;
    ++counts.flagged;
    if (is_filled(detail.value(row.index, col_d))) ++counts.checked1;
    if (is_filled(detail.value(row.index, col_e))) ++counts.checked2;
  }
  return counts;
}

}  // namespace report
