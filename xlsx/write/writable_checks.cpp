/*
 * Refuses a workbook that cannot be written, by throwing at the first problem found. The
 * whole-workbook check goes sheet by sheet and hands each row to the row check, which can also be
 * called alone for a single row. Messages name the sheet and, where there is one, the place in it.
 */
#include "xlsx/write/writable_checks.h"

#include "xlsx/model/cell_ref.h"
#include "xlsx/model/error.h"
#include "xlsx/write/writer_table.h"

namespace xlsx {
namespace {

std::string sheet_place(const Worksheet& ws) { return "sheet '" + ws.title() + "'"; }

[[noreturn]] void beyond(const Worksheet& ws, const std::string& what) {
  throw Error(sheet_place(ws) + ": " + what + " is beyond XFD1048576");
}

}  // namespace

void check_row_writable(const Worksheet& ws, const Row& r, std::size_t styles) {
  if (r.index < 1 || r.index > kMaxRows) beyond(ws, "row " + std::to_string(r.index));
  for (const Cell& c : r.cells) {
    // Checked before the style, so cell_ref() below is only given a position inside the sheet.
    if (c.col < 1 || c.col > kMaxColumns) {
      beyond(ws, "cell in row " + std::to_string(r.index) + ", column " + std::to_string(c.col));
    }
    // Styles are numbered from 0: with 3 styles, 0 to 2 pass and 3 is refused.
    if (c.style >= styles) {
      throw Error(sheet_place(ws) + ": cell " + cell_ref(r.index, c.col) + " refers to style " +
                  std::to_string(c.style) + ", which the workbook lacks");
    }
  }
}

void check_writable(const Workbook& book) {
  if (book.sheet_count() == 0) throw Error("a workbook needs at least one worksheet");
  const std::size_t styles = book.styles().size();
  for (std::size_t i = 0; i < book.sheet_count(); ++i) {
    const Worksheet& ws = book.sheet(i);
    for (const Row& r : ws.rows()) check_row_writable(ws, r, styles);
    for (const auto& [col, dim] : ws.columns()) {
      if (col < 1 || col > kMaxColumns) beyond(ws, "column " + std::to_string(col));
    }
    for (const Hyperlink& h : ws.hyperlinks()) {
      if (h.row < 1 || h.row > kMaxRows || h.col < 1 || h.col > kMaxColumns) {
        beyond(ws, "hyperlink cell in row " + std::to_string(h.row) + ", column " +
                       std::to_string(h.col));
      }
    }
    // A sheet without frozen panes passes, as f is tested before its row and column are read.
    if (const auto f = ws.freeze_panes();
        f && (f->row < 1 || f->row > kMaxRows || f->col < 1 || f->col > kMaxColumns)) {
      beyond(ws, "frozen pane cell");
    }
    for (const Table& t : ws.tables()) {
      // Only whether the ref parses is tested here; the parsed range is not kept.
      if (!parse_range(t.ref)) {
        throw Error(sheet_place(ws) + ": table '" + t.display_name + "' has no valid range: '" +
                    t.ref + "'");
      }
    }
  }
}

}  // namespace xlsx
