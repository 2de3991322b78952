#include "matching/row_text.h"

#include "matching/text_form.h"
#include "matching/value_compare.h"

namespace matching {
namespace {

// The text of `row`: for each column up to `cmax` that `wanted` keeps, a space for a cell without
// a value, or what `append` writes for the cell. A template, so the plain run's loop stays as
// tight as it was.
template <class Wanted, class Append>
std::string row_text(const xlsx::Worksheet& ws, int row, int cmax, std::size_t capacity,
                     Wanted wanted, Append append) {
  const xlsx::Row* r = ws.find_row(row);
  std::string out;
  out.reserve(capacity);
  std::size_t next = 0;  // next stored cell of the row, cells being ascending by column
  for (int col = 1; col <= cmax; ++col) {
    if (!wanted(col)) continue;
    const xlsx::Cell* cell = nullptr;
    if (r != nullptr) {
      while (next < r->cells.size() && r->cells[next].col < col) ++next;
      if (next < r->cells.size() && r->cells[next].col == col) cell = &r->cells[next];
    }
    if (cell == nullptr || !xlsx::has_value(cell->value)) {
      out.push_back(' ');
    } else {
      append(out, cell->value);
    }
  }
  return out;
}

}  // namespace

std::string gt(const xlsx::Worksheet& ws, int row, int cmax, const TargetColumns& columns,
               std::size_t capacity) {
  return row_text(
      ws, row, cmax, capacity, [&](int col) { return columns.aligns_on(col); },
      [](std::string& out, const xlsx::CellValue& value) { append_text_form(out, value); });
}

std::string gt(const xlsx::Worksheet& ws, int row, int cmax, const TargetColumns& columns,
               const CompareOptions& options, std::size_t capacity) {
  bool as_is = true;
  return gt(ws, row, cmax, columns, options, capacity, as_is);
}

std::string gt(const xlsx::Worksheet& ws, int row, int cmax, const TargetColumns& columns,
               const CompareOptions& options, std::size_t capacity, bool& as_is) {
  as_is = true;
  if (options.compares_every_column() && !options.normalises_text()) {
    return gt(ws, row, cmax, columns, capacity);
  }
  if (!options.normalises_text()) {
    // Columns left out, texts as they are.
    return row_text(
        ws, row, cmax, capacity,
        [&](int col) { return columns.aligns_on(col) && options.compares(col); },
        [](std::string& out, const xlsx::CellValue& value) { append_text_form(out, value); });
  }
  return row_text(
      ws, row, cmax, capacity,
      [&](int col) { return columns.aligns_on(col) && options.compares(col); },
      [&](std::string& out, const xlsx::CellValue& value) {
        if (const auto* text = std::get_if<xlsx::Text>(&value)) {
          const std::size_t start = out.size();
          append_normalised(out, text->view(), options);
          if (as_is && std::string_view(out).substr(start) != text->view()) as_is = false;
        } else {
          append_text_form(out, value);
        }
      });
}

}  // namespace matching
