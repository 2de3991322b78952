#include "matching/row_text.h"

#include <algorithm>
#include <variant>

#include "matching/text_form.h"
#include "matching/value_compare.h"

namespace matching {
namespace {

// The text of `row`: for each column up to `cmax` that `wanted` keeps, a space for a cell without
// a value, or what `append` writes for the cell. A template, so the plain run's loop stays as
// tight as it was.
template <class Wanted, class Append>
void append_row_text(std::string& out, const xlsx::Worksheet& ws, int row, int cmax, Wanted wanted,
                     Append append) {
  const xlsx::Row* r = ws.find_row(row);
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
}

template <class Wanted, class Append>
std::string row_text(const xlsx::Worksheet& ws, int row, int cmax, std::size_t capacity,
                     Wanted wanted, Append append) {
  std::string out;
  out.reserve(capacity);
  append_row_text(out, ws, row, cmax, wanted, append);
  return out;
}

// The one column of 1..cmax whose cells make the row texts, or 0 when more than one does.
int only_column(int cmax, const TargetColumns& columns, const CompareOptions& options) {
  int only = 0;
  for (int col = 1; col <= cmax; ++col) {
    if (!columns.aligns_on(col) || !options.compares(col)) continue;
    if (only != 0) return 0;
    only = col;
  }
  return only;
}

// Appends the row text of `row` under `options`: columns left out where the options leave them
// out, texts normalised where they normalise them.
void append_gt(std::string& out, const xlsx::Worksheet& ws, int row, int cmax,
               const TargetColumns& columns, const CompareOptions& options) {
  const auto as_is = [](std::string& o, const xlsx::CellValue& value) {
    append_text_form(o, value);
  };
  if (options.compares_every_column() && !options.normalises_text()) {
    append_row_text(
        out, ws, row, cmax, [&](int col) { return columns.aligns_on(col); }, as_is);
    return;
  }
  const auto wanted = [&](int col) { return columns.aligns_on(col) && options.compares(col); };
  if (!options.normalises_text()) {
    append_row_text(out, ws, row, cmax, wanted, as_is);
    return;
  }
  append_row_text(out, ws, row, cmax, wanted, [&](std::string& o, const xlsx::CellValue& value) {
    if (const auto* text = xlsx::get_if<xlsx::Text>(&value)) {
      append_normalised(o, text->view(), options);
    } else {
      append_text_form(o, value);
    }
  });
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
  std::string out;
  out.reserve(capacity);
  append_gt(out, ws, row, cmax, columns, options);
  return out;
}

std::string gt(const xlsx::Worksheet& ws, int row, int cmax, const TargetColumns& columns,
               const CompareOptions& options, std::size_t capacity, bool& as_is,
               std::string& as_shown) {
  std::string out;
  out.reserve(capacity);
  as_is = append_gt(out, as_shown, ws, row, cmax, columns, options);
  return out;
}

bool append_gt(std::string& out, std::string& as_shown, const xlsx::Worksheet& ws, int row,
               int cmax, const TargetColumns& columns, const CompareOptions& options) {
  as_shown.clear();
  if (!options.normalises_text()) {
    append_gt(out, ws, row, cmax, columns, options);
    return true;
  }
  // The text as shown is made only once a text of the row comes out changed: up to that text it
  // is the row text itself. From then on it is made beside the row text; the loop writes the
  // blank cells' spaces itself, and `done` is how much of the row text the text as shown has
  // caught up with, so the spaces written since are copied first.
  const std::size_t first = out.size();
  bool as_is = true;
  std::size_t done = 0;
  append_row_text(
      out, ws, row, cmax, [&](int col) { return columns.aligns_on(col) && options.compares(col); },
      [&](std::string& o, const xlsx::CellValue& value) {
        if (!as_is) as_shown.append(o.size() - done, ' ');
        const std::size_t start = o.size();
        if (const auto* text = xlsx::get_if<xlsx::Text>(&value)) {
          const bool kept = append_normalised(o, text->view(), options);
          if (!as_is) {
            as_shown.append(text->view());
          } else if (!kept) {
            as_is = false;
            as_shown.assign(o, first, start - first);
            as_shown.append(text->view());
          }
        } else {
          append_text_form(o, value);
          if (!as_is) as_shown.append(o, start);
        }
        done = o.size();
      });
  if (!as_is) as_shown.append(out.size() - done, ' ');
  return as_is;
}

std::vector<xlsx::Text> row_texts(const xlsx::Worksheet& ws, int rmax, int cmax,
                                  const TargetColumns& columns, const CompareOptions& options) {
  return row_texts(ws, 1, rmax, cmax, columns, options);
}

namespace {

// The row texts of rows first..last; `after_row(r)` is called once row r's text is made.
template <class AfterRow>
std::vector<xlsx::Text> row_texts_then(const xlsx::Worksheet& ws, int first, int last, int cmax,
                                       const TargetColumns& columns, const CompareOptions& options,
                                       const HeldText& held, AfterRow after_row) {
  std::vector<xlsx::Text> texts;
  texts.reserve(static_cast<std::size_t>(std::max(last - first + 1, 0)));
  // Ignored columns take no part; normalised texts are texts of their own.
  const int only = options.normalises_text() ? 0 : only_column(cmax, columns, options);
  std::string buffer;  // keeps its capacity from row to row
  for (int r = first; r <= last; ++r) {
    const xlsx::Text* text = nullptr;
    if (only != 0) text = xlsx::get_if<xlsx::Text>(&ws.value(r, only));
    if (text != nullptr) {
      texts.push_back(*text);
    } else {
      buffer.clear();
      append_gt(buffer, ws, r, cmax, columns, options);
      const xlsx::Text* same = held ? held(r, buffer) : nullptr;
      if (same != nullptr) {
        texts.push_back(*same);
      } else {
        texts.emplace_back(buffer);
      }
    }
    after_row(r);
  }
  return texts;
}

}  // namespace

std::vector<xlsx::Text> row_texts(const xlsx::Worksheet& ws, int first, int last, int cmax,
                                  const TargetColumns& columns, const CompareOptions& options,
                                  const HeldText& held) {
  return row_texts_then(ws, first, last, cmax, columns, options, held, [](int) {});
}

std::vector<xlsx::Text> row_texts(const xlsx::Worksheet& ws, int first, int last, int cmax,
                                  const TargetColumns& columns, const CompareOptions& options,
                                  const std::vector<int>& key_columns, RowKeys& keys,
                                  const HeldText& held) {
  keys.reserve(keys.size() + static_cast<std::size_t>(std::max(last - first + 1, 0)));
  return row_texts_then(ws, first, last, cmax, columns, options, held,
                        [&](int r) { keys.add_row(ws, r, key_columns); });
}

}  // namespace matching
