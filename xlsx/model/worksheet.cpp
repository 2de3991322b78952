/*
 * Keeps a sheet's cells in rows ascending by index, each row's cells ascending by column, and
 * answers lookups from that order. Lookups try the position a dense sheet would use, then a binary
 * search; writes append when they come in order and insert otherwise. Single cells enter through
 * cell(), which the style setters also use, while whole rows enter through add_row, merge_row or
 * append_rows_of. Cells carry only a style id into the shared style table, so a style change
 * interns a new style. with_columns builds a rearranged copy, on several threads for long sheets.
 */
#include "xlsx/model/worksheet.h"

#include <algorithm>
#include <iterator>
#include <thread>
#include <utility>

#include "xlsx/model/error.h"
#include "xlsx/model/parallel_parts.h"

namespace xlsx {
namespace {

// value() returns a reference, so its answer for an absent cell needs an object that outlives the
// call.
const CellValue kNoValue{};

// Finds the first item whose key is not below `key`, or the end. Requires `v` ascending by that
// key; the result is also where a missing key has to be inserted.
template <class Vec, class Key>
auto lower_bound_by(Vec& v, int key, Key key_of) {
  return std::lower_bound(v.begin(), v.end(), key,
                          [&](const auto& item, int k) { return key_of(item) < k; });
}

}  // namespace

const Row* Worksheet::find_row(int row) const {
  // Rows are usually dense: try the direct position first.
  if (row >= 1 && static_cast<std::size_t>(row) <= rows_.size() && rows_[row - 1].index == row) {
    return &rows_[row - 1];
  }
  // With rows 1, 2, 3 and 5 stored, row 3 is found directly at position 2, but row 5 exceeds the
  // four stored rows and is found here. Row 4 lands on row 5 and gives nullptr.
  auto it = lower_bound_by(rows_, row, [](const Row& r) { return r.index; });
  return (it != rows_.end() && it->index == row) ? &*it : nullptr;
}

const Cell* Worksheet::find(int row, int col) const {
  const Row* r = find_row(row);
  if (r == nullptr) return nullptr;
  const auto& cells = r->cells;
  if (col >= 1 && static_cast<std::size_t>(col) <= cells.size() && cells[col - 1].col == col) {
    return &cells[col - 1];
  }
  auto it = lower_bound_by(cells, col, [](const Cell& c) { return c.col; });
  return (it != cells.end() && it->col == col) ? &*it : nullptr;
}

const CellValue& Worksheet::value(int row, int col) const {
  const Cell* c = find(row, col);
  return c ? c->value : kNoValue;
}

std::uint32_t Worksheet::style_id(int row, int col) const {
  const Cell* c = find(row, col);
  return c ? c->style : 0;
}

// Finds or creates the row. Callers check that `row` is at least 1, since row - 1 is used as a
// position. The reference holds only until rows_ is next inserted into, because rows may then
// move.
Row& Worksheet::row_for_write(int row) {
  // Filling one row cell by cell ends here, without a search.
  if (!rows_.empty() && rows_.back().index == row) return rows_.back();
  if (rows_.empty() || rows_.back().index < row) {
    rows_.push_back(Row{row, std::nullopt, {}});
    return rows_.back();
  }
  if (static_cast<std::size_t>(row) <= rows_.size() && rows_[row - 1].index == row) {
    return rows_[row - 1];
  }
  auto it = lower_bound_by(rows_, row, [](const Row& r) { return r.index; });
  if (it != rows_.end() && it->index == row) return *it;
  return *rows_.insert(it, Row{row, std::nullopt, {}});
}

// The bounds are checked before anything is created, so a rejected address leaves no empty row
// behind. The returned reference lasts until another cell or row is inserted.
Cell& Worksheet::cell(int row, int col) {
  if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns) {
    throw Error("sheet '" + title_ + "': cell row " + std::to_string(row) + ", column " +
                std::to_string(col) + " lies beyond XFD1048576");
  }
  Row& r = row_for_write(row);
  auto& cells = r.cells;
  max_row_ = std::max(max_row_, row);
  max_col_ = std::max(max_col_, col);
  if (cells.empty() || cells.back().col < col) {
    cells.push_back(Cell{{}, col, 0});
    return cells.back();
  }
  if (static_cast<std::size_t>(col) <= cells.size() && cells[col - 1].col == col) {
    return cells[col - 1];
  }
  auto it = lower_bound_by(cells, col, [](const Cell& c) { return c.col; });
  if (it != cells.end() && it->col == col) return *it;
  return *cells.insert(it, Cell{{}, col, 0});
}

// Checks ranges only; that the cells ascend without duplicates is up to the caller. A column that
// Cell stored as 65535 is caught here.
void Worksheet::check_row(const Row& row) const {
  for (const Cell& c : row.cells) {
    if (c.col < 1 || c.col > kMaxColumns) {
      throw Error("sheet '" + title_ + "': cell in row " + std::to_string(row.index) +
                  " lies beyond column XFD");
    }
  }
  if (row.index < 1 || row.index > kMaxRows) {
    throw Error("sheet '" + title_ + "': row " + std::to_string(row.index) +
                " lies beyond row 1048576");
  }
}

void Worksheet::merge_row(Row row) {
  auto it = lower_bound_by(rows_, row.index, [](const Row& r) { return r.index; });
  if (it == rows_.end() || it->index != row.index) {
    add_row(std::move(row));
    return;
  }
  // Checked before the stored row is touched, so a rejected row changes nothing. The branch above
  // leaves this to add_row.
  check_row(row);
  if (row.height) it->height = row.height;
  // A row bringing only a height is done, and back() below needs at least one cell.
  if (row.cells.empty()) return;
  max_row_ = std::max(max_row_, row.index);
  max_col_ = std::max<int>(max_col_, row.cells.back().col);
  std::vector<Cell> merged;
  merged.reserve(it->cells.size() + row.cells.size());
  auto old_cell = it->cells.begin();
  // Merges two ascending lists in one pass: stored columns 1, 3, 5 and new columns 3, 4 give 1, 3,
  // 4, 5, with column 3 taken from the new row.
  for (Cell& c : row.cells) {
    while (old_cell != it->cells.end() && old_cell->col < c.col) {
      merged.push_back(std::move(*old_cell++));
    }
    // Skipping the stored cell of the same column makes the new one replace it and keeps columns
    // unique.
    if (old_cell != it->cells.end() && old_cell->col == c.col) ++old_cell;
    merged.push_back(std::move(c));
  }
  merged.insert(merged.end(), std::make_move_iterator(old_cell),
                std::make_move_iterator(it->cells.end()));
  it->cells = std::move(merged);
}

// The extent only ever grows here. Lookups such as find() read rows_ alone, so they do not see the
// stream's rows.
void Worksheet::set_row_stream(std::shared_ptr<const RowStream> stream, int last_row,
                               int last_col) {
  row_stream_ = std::move(stream);
  max_row_ = std::max(max_row_, last_row);
  max_col_ = std::max(max_col_, last_col);
}

bool Worksheet::append_rows_of(Worksheet& from) {
  if (from.rows_.empty()) return true;
  // Both sides ascend, so comparing this sheet's last row with the first of `from` settles the
  // order for all rows.
  if (!rows_.empty() && rows_.back().index >= from.rows_.front().index) return false;
  max_row_ = std::max(max_row_, from.max_row_);
  max_col_ = std::max(max_col_, from.max_col_);
  rows_.insert(rows_.end(), std::make_move_iterator(from.rows_.begin()),
               std::make_move_iterator(from.rows_.end()));
  // Moving out the elements leaves emptied rows in `from`, still with their indexes, so they are
  // dropped.
  from.rows_.clear();
  return true;
}

void Worksheet::add_row(Row row) {
  check_row(row);
  // A row without cells, holding just a height, does not count towards the extent.
  if (!row.cells.empty()) {
    max_row_ = std::max(max_row_, row.index);
    max_col_ = std::max<int>(max_col_, row.cells.back().col);
  }
  if (rows_.empty() || rows_.back().index < row.index) {
    rows_.push_back(std::move(row));
    return;
  }
  auto it = lower_bound_by(rows_, row.index, [](const Row& r) { return r.index; });
  if (it != rows_.end() && it->index == row.index) {
    throw Error("sheet '" + title_ + "': row " + std::to_string(row.index) + " appears twice");
  }
  rows_.insert(it, std::move(row));
}

// Creates the cell if it is absent, then applies `change` to its style and stores the resulting
// id.
template <class F>
void Worksheet::update_style(int row, int col, F&& change) {
  Cell& c = cell(row, col);
  // Works on a copy because other cells may carry the same id and must keep their look.
  Style s = styles_->get(c.style);
  change(s);
  c.style = styles_->intern(s);
}

void Worksheet::set_font(int row, int col, const Font& f) {
  update_style(row, col, [&](Style& s) { s.font = f; });
}
void Worksheet::set_fill(int row, int col, const Fill& f) {
  update_style(row, col, [&](Style& s) { s.fill = f; });
}
void Worksheet::set_border(int row, int col, const Border& b) {
  update_style(row, col, [&](Style& s) { s.border = b; });
}
void Worksheet::set_number_format(int row, int col, const NumberFormat& n) {
  update_style(row, col, [&](Style& s) { s.number_format = n; });
}
void Worksheet::set_protection(int row, int col, const Protection& p) {
  update_style(row, col, [&](Style& s) { s.protection = p; });
}
void Worksheet::set_alignment(int row, int col, const Alignment& a) {
  update_style(row, col, [&](Style& s) { s.alignment = a; });
}
void Worksheet::set_named_style(int row, int col, NamedStyle named) {
  update_style(row, col, [&](Style& s) {
    s.named = named;
    // Replaces the whole font, so a font set earlier is lost; a custom font has to be set after
    // the named style.
    s.font = named == NamedStyle::hyperlink ? Style::hyperlink_font() : Style::default_font();
  });
}

Worksheet Worksheet::with_columns(const std::vector<int>& source) const {
  // The copy points to the same style table, which lets the cells' style ids be copied unchanged.
  Worksheet out(title_, styles_);
  out.state_ = state_;
  out.default_column_width_ = default_column_width_;
  out.max_row_ = max_row_;
  out.max_col_ = std::max(1, static_cast<int>(source.size()));
  // Where each source column goes; a source column that moves left breaks the ascending order.
  std::vector<int> target(static_cast<std::size_t>(max_col_) + 1, 0);
  bool ascending = true;
  int last = 0;
  for (std::size_t u = 0; u < source.size(); ++u) {
    const int col = source[u];
    if (col <= 0) continue;
    if (static_cast<std::size_t>(col) >= target.size()) target.resize(col + 1, 0);
    // For source {3, 0, 1}, column 3 goes to 1 and column 1 to 3. Column 1 coming after 3 clears
    // `ascending`, since a row's cells 1 and 3 would be copied as 3 and 1.
    target[col] = static_cast<int>(u) + 1;
    if (col < last) ascending = false;
    last = col;
    if (auto it = columns_.find(col); it != columns_.end()) out.columns_[target[col]] = it->second;
  }
  // Sized before the threads start, so each part fills its own elements and no vector is resized
  // under another thread.
  out.rows_.resize(rows_.size());
  auto copy_rows = [&](std::size_t first, std::size_t last) {
    for (std::size_t k = first; k < last; ++k) {
      const Row& row = rows_[k];
      Row& copy = out.rows_[k];
      copy.index = row.index;
      copy.height = row.height;
      copy.cells.reserve(row.cells.size());
      for (const Cell& c : row.cells) {
        const std::size_t col = static_cast<std::size_t>(c.col);
        if (col < target.size() && target[col] > 0) {
          copy.cells.push_back({c.value, target[col], c.style});
        }
      }
      // Restores the ascending order that the lookups' binary search relies on.
      if (!ascending) {
        std::sort(copy.cells.begin(), copy.cells.end(),
                  [](const Cell& a, const Cell& b) { return a.col < b.col; });
      }
    }
  };
  // A long sheet is copied on a few threads: the copy's fresh pages are most of its cost, and
  // the texts' counts are atomic. A part whose thread cannot start is copied here.
  constexpr std::size_t rows_per_thread = 16384;
  const std::size_t n = rows_.size();
  // hardware_concurrency() may return 0 when the count is unknown.
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t parts =
      std::min<std::size_t>({4, cores, std::max<std::size_t>(1, n / rows_per_thread)});
  // Rounds up so that the parts cover every row. On three or more cores, 49153 rows make 3 parts
  // of step 16385; the last would end at 49155 and is cut to 49153.
  const std::size_t step = (n + parts - 1) / std::max<std::size_t>(parts, 1);
  for_each_part(
      parts, [&](std::size_t p) { copy_rows(std::min(n, p * step), std::min(n, (p + 1) * step)); });
  return out;
}

std::optional<double> Worksheet::column_width(int col) const {
  auto it = columns_.find(col);
  // None both for a column without an entry and for one whose entry has no width, such as a column
  // only marked hidden.
  return it == columns_.end() ? std::nullopt : it->second.width;
}

void Worksheet::set_row_height(int row, double height) {
  if (row < 1 || row > kMaxRows) {
    throw Error("sheet '" + title_ + "': row " + std::to_string(row) + " lies beyond row 1048576");
  }
  // May create a row without cells, which leaves the extent as it was.
  row_for_write(row).height = height;
}

std::optional<double> Worksheet::row_height(int row) const {
  const Row* r = find_row(row);
  return r ? r->height : std::nullopt;
}

}  // namespace xlsx
