#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xlsx/model/cell_ref.h"
#include "xlsx/model/cell_value.h"
#include "xlsx/model/row_height.h"
#include "xlsx/model/style_table.h"

namespace xlsx {

// Two words: sheets and reports hold millions of cells, and every page they fill costs time. The
// column lives in the value's tail padding (a potentially-overlapping member may reuse it), and
// the value's assignments never write there.
struct Cell {
  Cell() noexcept = default;
  // Columns run 1 to 16 384 (XFD). One beyond what 16 bits hold, or below 0, is kept as 65 535,
  // still beyond XFD, so that checks before writing reject it instead of meeting another column.
  Cell(CellValue value, int col, std::uint32_t style = 0) noexcept
      : value(std::move(value)),
        col(col >= 0 && col <= 0xFFFF ? static_cast<std::uint16_t>(col) : std::uint16_t{0xFFFF}),
        style(style) {}

  [[no_unique_address]] CellValue value;
  std::uint16_t col = 0;
  std::uint32_t style = 0;  // id in the workbook's StyleTable; 0 = no style
};
static_assert(sizeof(Cell) == 16, "a cell is its value, its column and its style");

struct Row {
  int index = 0;            // 1-based row number
  RowHeight height;         // stored height in points, or none
  std::vector<Cell> cells;  // ascending by col, no duplicates
};
static_assert(sizeof(Row) == 40, "a row is its number, its height and its cells");

struct ColumnDimension {
  std::optional<double> width;  // the stored width; none when the file stores none
  bool hidden = false;
};

// Rows a sheet makes while it is written instead of storing them, for a sheet so long that
// holding its cells and writing them are better done together. They follow every stored row.
class RowStream {
 public:
  virtual ~RowStream() = default;
  // How many rows the stream makes, and about how many cells they hold (for progress).
  virtual std::size_t size() const = 0;
  virtual std::uint64_t cells() const = 0;
  // Makes rows [first, last) of the stream into `out`, which is empty, ascending by index. The
  // writer asks for consecutive ranges in order, from one thread other than its own.
  virtual void make(std::size_t first, std::size_t last, std::vector<Row>& out) const = 0;
};

enum class SheetState : std::uint8_t { visible, hidden, very_hidden };

struct Hyperlink {
  int row = 0;
  int col = 0;
  std::string target;    // external address (relationship with TargetMode="External"), or empty
  std::string location;  // in-workbook location without "#", e.g. "'詳細シート'!A1", or empty
};

struct Table {
  std::string display_name;  // also used as the table's name
  std::string ref;           // e.g. "A4:Y14"; its first row is the header row
  std::string style_name;
  bool show_first_column = false;
  bool show_last_column = false;
  bool show_row_stripes = true;
  bool show_column_stripes = false;
};

// The formatting a conditional rule applies (a "dxf").
struct DifferentialStyle {
  std::optional<Font> font;
  std::optional<Fill> fill;
  friend bool operator==(const DifferentialStyle&, const DifferentialStyle&) = default;
};

struct ConditionalRule {
  std::string type = "cellIs";
  std::string op;       // "notEqual", "equal", "greaterThan", ...
  std::string formula;  // without a leading "="
  bool stop_if_true = false;
  int priority = 1;
  DifferentialStyle format;
};

struct ConditionalFormat {
  std::string sqref;  // one or more ranges separated by spaces
  std::vector<ConditionalRule> rules;
};

// A worksheet: cells addressed by 1-based row and column, stored sparsely in ascending order.
// Writing in ascending row and column order is the fast path; any order works.
struct UncalculatedFormulas {
  long count = 0;
  CellRef first;  // {0, 0} while count is 0
};

// The text of one formula cell as the application shows it, "=" included.
struct FormulaText {
  int row = 0;
  int col = 0;
  Text text;
};

class Worksheet {
 public:
  Worksheet(std::string title, StyleTable* styles) : title_(std::move(title)), styles_(styles) {}

  const std::string& title() const { return title_; }
  void set_title(std::string title) { title_ = std::move(title); }
  SheetState state() const { return state_; }
  void set_state(SheetState s) { state_ = s; }

  // Reading. A cell the sheet does not store reads as no value and no style.
  const Cell* find(int row, int col) const;
  const CellValue& value(int row, int col) const;
  std::uint32_t style_id(int row, int col) const;
  // Whether the cell looks different from an unstyled one: the reader gives id 0 to every cell
  // format whose formatting equals the default's, and intern() to a style equal to the default.
  bool has_style(int row, int col) const { return style_id(row, col) != 0; }
  const Style& style(int row, int col) const { return styles_->get(style_id(row, col)); }
  const StyleTable& styles() const { return *styles_; }
  // The workbook's style table, for writers that intern styles once and assign ids directly.
  StyleTable& styles() { return *styles_; }

  // Extent over every stored cell (a cell with only a style counts); (1, 1) for an empty sheet.
  int max_row() const { return max_row_; }
  int max_col() const { return max_col_; }
  const std::vector<Row>& rows() const { return rows_; }
  // Hands every row over, leaving none (the extent stays): for readers that read rows into a
  // sheet of their own and move them into the real one.
  std::vector<Row> take_rows() { return std::move(rows_); }
  const Row* find_row(int row) const;

  // Writing. Throws Error for a cell beyond XFD1048576.
  Cell& cell(int row, int col);
  void set_value(int row, int col, CellValue value) { cell(row, col).value = std::move(value); }
  void set_style_id(int row, int col, std::uint32_t id) { cell(row, col).style = id; }
  void set_style(int row, int col, const Style& style) {
    cell(row, col).style = styles_->intern(style);
  }
  void set_font(int row, int col, const Font& f);
  void set_fill(int row, int col, const Fill& f);
  void set_border(int row, int col, const Border& b);
  void set_number_format(int row, int col, const NumberFormat& n);
  void set_protection(int row, int col, const Protection& p);
  void set_alignment(int row, int col, const Alignment& a);
  // Gives the cell the named style and the facets it brings (the Hyperlink style's font).
  void set_named_style(int row, int col, NamedStyle named);
  // Appends a whole row, for readers that build rows in order. REQUIRES: no row with this index
  // yet.
  void add_row(Row row);
  // Adds a row, or merges it into the row of the same index already there: its cells replace
  // those of the same column, and its height, when it has one, the old height. Some producers
  // write each cell of a row in a row element of its own.
  void merge_row(Row row);
  // Moves every row of `from` to the end of this sheet, whose extent grows to take in `from`'s,
  // and returns true; returns false and moves nothing unless they all come after the rows here.
  // For readers that read stretches of rows into sheets of their own: each row was checked when
  // its sheet took it, so a long sheet's rows are not walked again.
  bool append_rows_of(Worksheet& from);
  // Room for `n` rows in all, for writers that know the length of the sheet up front.
  void reserve_rows(std::size_t n) { rows_.reserve(n); }
  // Hands the rows below the stored ones to `stream`, which reaches row `last_row` and column
  // `last_col` (the sheet's extent grows to them). The stream is the writer's to read.
  void set_row_stream(std::shared_ptr<const RowStream> stream, int last_row, int last_col);
  // The rows made while the sheet is written; none for a sheet that stores all its rows.
  const RowStream* row_stream() const { return row_stream_.get(); }

  // A copy whose column u holds this sheet's column `source[u - 1]` (0: a column without cells),
  // with the source column's width; rows, their heights and the sheet's other settings as here.
  // Its extent is exactly `source.size()` columns, so two sheets laid out over one list of
  // columns have the same width. Cells of columns that `source` does not name are left out.
  Worksheet with_columns(const std::vector<int>& source) const;

  // Columns (1-based), default column width and row heights.
  const std::map<int, ColumnDimension>& columns() const { return columns_; }
  ColumnDimension& column(int col) { return columns_[col]; }
  std::optional<double> column_width(int col) const;
  void set_column_width(int col, double width) { columns_[col].width = width; }
  void set_column_hidden(int col, bool hidden) { columns_[col].hidden = hidden; }
  std::optional<double> default_column_width() const { return default_column_width_; }
  void set_default_column_width(std::optional<double> w) { default_column_width_ = w; }
  void set_row_height(int row, double height);
  std::optional<double> row_height(int row) const;

  std::vector<Hyperlink>& hyperlinks() { return hyperlinks_; }
  const std::vector<Hyperlink>& hyperlinks() const { return hyperlinks_; }
  std::vector<Table>& tables() { return tables_; }
  const std::vector<Table>& tables() const { return tables_; }
  std::vector<ConditionalFormat>& conditional_formats() { return conditional_formats_; }
  const std::vector<ConditionalFormat>& conditional_formats() const { return conditional_formats_; }
  // The top-left cell of the scrolling pane, e.g. {5, 14} for "N5"; none when nothing is frozen.
  std::optional<CellRef> freeze_panes() const { return freeze_panes_; }
  void set_freeze_panes(int row, int col) { freeze_panes_ = CellRef{row, col}; }

  // Formula cells read without a stored value (the book was saved without calculating them):
  // how many, and the first in reading order.
  const UncalculatedFormulas& uncalculated_formulas() const { return uncalculated_; }
  UncalculatedFormulas& uncalculated_formulas() { return uncalculated_; }
  // The formula texts ("=B2*2") a reader kept when asked to, in reading order.
  const std::vector<FormulaText>& formula_texts() const { return formula_texts_; }
  std::vector<FormulaText>& formula_texts() { return formula_texts_; }

 private:
  Row& row_for_write(int row);
  void check_row(const Row& row) const;
  template <class F>
  void update_style(int row, int col, F&& change);

  std::string title_;
  StyleTable* styles_;
  SheetState state_ = SheetState::visible;
  std::vector<Row> rows_;
  int max_row_ = 1;
  int max_col_ = 1;
  std::map<int, ColumnDimension> columns_;
  std::optional<double> default_column_width_;
  std::vector<Hyperlink> hyperlinks_;
  std::vector<Table> tables_;
  std::vector<ConditionalFormat> conditional_formats_;
  std::optional<CellRef> freeze_panes_;
  std::shared_ptr<const RowStream> row_stream_;
  UncalculatedFormulas uncalculated_;
  std::vector<FormulaText> formula_texts_;
};

}  // namespace xlsx
