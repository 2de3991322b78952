#include "matching/row_text.h"

#include "matching/text_form.h"
#include "matching/value_compare.h"

namespace matching {

std::string gt(const xlsx::Worksheet& ws, int row, int cmax, const TargetColumns& columns,
               std::size_t capacity) {
  const xlsx::Row* r = ws.find_row(row);
  std::string out;
  out.reserve(capacity);
  std::size_t next = 0;  // next stored cell of the row, cells being ascending by column
  for (int col = 1; col <= cmax; ++col) {
    if (!columns.aligns_on(col)) continue;
    const xlsx::Cell* cell = nullptr;
    if (r != nullptr) {
      while (next < r->cells.size() && r->cells[next].col < col) ++next;
      if (next < r->cells.size() && r->cells[next].col == col) cell = &r->cells[next];
    }
    if (cell == nullptr || !xlsx::has_value(cell->value)) {
      out.push_back(' ');
    } else {
      append_text_form(out, cell->value);
    }
  }
  return out;
}

std::string gt(const xlsx::Worksheet& ws, int row, int cmax, const TargetColumns& columns,
               const CompareOptions& options, std::size_t capacity) {
  if (!options.normalises_text() && options.ignored_columns.empty()) {
    return gt(ws, row, cmax, columns, capacity);
  }
  const xlsx::Row* r = ws.find_row(row);
  std::string out;
  out.reserve(capacity);
  std::size_t next = 0;
  for (int col = 1; col <= cmax; ++col) {
    if (!columns.aligns_on(col) || !options.compares(col)) continue;
    const xlsx::Cell* cell = nullptr;
    if (r != nullptr) {
      while (next < r->cells.size() && r->cells[next].col < col) ++next;
      if (next < r->cells.size() && r->cells[next].col == col) cell = &r->cells[next];
    }
    if (cell == nullptr || !xlsx::has_value(cell->value)) {
      out.push_back(' ');
    } else if (const auto* text = std::get_if<xlsx::Text>(&cell->value)) {
      append_normalised(out, text->view(), options);
    } else {
      append_text_form(out, cell->value);
    }
  }
  return out;
}

}  // namespace matching
