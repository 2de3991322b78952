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
  if (options.compares_every_column() && !options.normalises_text()) {
    return gt(ws, row, cmax, columns, capacity);
  }
  auto wanted = [&](int col) { return columns.aligns_on(col) && options.compares(col); };
  if (!options.normalises_text()) {
    // Columns left out, texts as they are.
    return row_text(
        ws, row, cmax, capacity, wanted,
        [](std::string& out, const xlsx::CellValue& value) { append_text_form(out, value); });
  }
  return row_text(ws, row, cmax, capacity, wanted,
                  [&](std::string& out, const xlsx::CellValue& value) {
                    if (const auto* text = std::get_if<xlsx::Text>(&value)) {
                      append_normalised(out, text->view(), options);
                    } else {
                      append_text_form(out, value);
                    }
                  });
}

std::string gt(const xlsx::Worksheet& ws, int row, int cmax, const TargetColumns& columns,
               const CompareOptions& options, std::size_t capacity, bool& as_is,
               std::string& as_shown) {
  as_is = true;
  as_shown.clear();
  if (!options.normalises_text()) return gt(ws, row, cmax, columns, options, capacity);
  // The text as shown is made beside the normalised one, in a buffer that keeps its capacity
  // from row to row. The loop writes the blank cells' spaces itself: `done` is how much of the
  // row text the buffer has caught up with, so the spaces written since are copied first.
  thread_local std::string shown;
  shown.clear();
  std::size_t done = 0;
  std::string normalised = row_text(
      ws, row, cmax, capacity,
      [&](int col) { return columns.aligns_on(col) && options.compares(col); },
      [&](std::string& out, const xlsx::CellValue& value) {
        shown.append(out.size() - done, ' ');
        const std::size_t start = out.size();
        if (const auto* text = std::get_if<xlsx::Text>(&value)) {
          append_normalised(out, text->view(), options);
          shown.append(text->view());
          if (as_is && std::string_view(out).substr(start) != text->view()) as_is = false;
        } else {
          append_text_form(out, value);
          shown.append(out, start);
        }
        done = out.size();
      });
  if (!as_is) {
    shown.append(normalised.size() - done, ' ');
    as_shown = shown;
  }
  return normalised;
}

}  // namespace matching
