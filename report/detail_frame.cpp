/*
 * Draws the fixed surroundings of the detail sheet and styles the narrow gutter columns beside its
 * three blocks. `write_detail_frame` fills rows 1 to 4: headings first, then the table, the frozen
 * panes, the grey fills and the conditional formats, and last the column labels of a match, which
 * replace numbered ones. The rows below are handled one at a time by `frame_gutters` and
 * `mark_moved_gutter`, which search a row's cells by column and so need them sorted. Grey and
 * moved styles are derived through the shared `StyleMemo` from the style a cell already has.
 */
#include "report/detail_frame.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "matching/text_form.h"
#include "report/constants.h"
#include "report/difference_rules.h"
#include "report/table_names.h"
#include "xlsx/model/cell_ref.h"

namespace report {
namespace {

xlsx::Font font_of(double size, bool bold) {
  xlsx::Font f;
  f.size = size;
  f.bold = bold;
  return f;
}

xlsx::Font grey_font() {
  xlsx::Font f;
  f.color = xlsx::Color::from_rgb(grey);
  return f;
}

void fill_grey(xlsx::Worksheet& tws, int r, int c, StyleMemo& memo) {
  xlsx::Cell& cell = tws.cell(r, c);
  cell.style = memo.filled_grey(cell.style);
}

void write_headings(xlsx::Worksheet& tws, const DetailLayout& g, std::string_view fname,
                    std::string_view sname1, std::string_view sname2, double threshold,
                    std::string_view diffstr2) {
  tws.set_value(1, 1, std::string(toolname) + " 比較・差分結果 詳細シート");
  tws.set_font(1, 1, font_of(22, true));

  constexpr int file_line_col = 18;  // R1, whatever the width of the blocks
  tws.set_value(1, file_line_col, file_name_line(fname, threshold, diffstr2));
  tws.hyperlinks().push_back({1, file_line_col, std::string(home_page_address()), ""});
  tws.set_named_style(1, file_line_col, xlsx::NamedStyle::hyperlink);

  tws.set_value(3, 1, std::string("#"));
  // An empty address with a location makes a link inside the workbook, here to A1 of the sheet
  // named after the tool.
  tws.hyperlinks().push_back({3, 1, "", "'" + std::string(toolname) + "'!A1"});
  tws.set_named_style(3, 1, xlsx::NamedStyle::hyperlink);
  tws.set_font(3, 1, font_of(18, false));
  tws.set_column_width(1, 5);

  tws.set_value(3, 2, std::string("結合文字(L)"));
  tws.set_value(3, 3, std::string("結合文字(R)"));
  tws.set_value(3, 4, std::string(check1));
  tws.set_value(3, 5, std::string(check2));
  tws.set_value(3, 6, std::string("差分有無"));
  tws.set_column_width(6, 3);
  tws.set_value(3, 7, std::string("差分理由"));
  tws.set_column_width(7, 15);
  tws.set_font(3, g.sidx1 - 1, grey_font());

  tws.set_value(3, g.sidx1, std::string(sname1));
  tws.set_font(3, g.sidx1, font_of(18, true));
  tws.set_value(3, g.sidx2, std::string(sname2));
  tws.set_font(3, g.sidx2, font_of(18, true));
  tws.set_value(3, g.sidx3, std::string(sname1) + " ⇒ " + std::string(sname2));
  tws.set_font(3, g.sidx3, font_of(18, true));

  // Hidden columns still belong to the table, whose range starts at column A. Of the first
  // thirteen, A and D to G stay visible.
  for (int c : {2, 3, 8, 9, 10, 11, 12, 13}) tws.set_column_hidden(c, true);

  // Row 4 is the table's header row, where each cell needs a text of its own; the column number
  // makes it unique.
  for (int n = 1; n <= g.eidx3; ++n) {
    tws.set_value(4, n, "label" + std::to_string(n));
    tws.set_font(4, n, grey_font());
  }
}

// The label row of the blocks when columns are matched by their headers: each column's source
// letters, "左 C", "右 D" and "C → D" in the merged block, and a hatch where a side lacks the
// column ("左 — (右 E)"). Every label stays unique, as the detail table's column names must be.
void write_column_headings(xlsx::Worksheet& tws, const DetailLayout& g,
                           const matching::ColumnMatch& match) {
  xlsx::Fill hatch;
  hatch.pattern = "lightUp";
  hatch.fg = xlsx::Color::from_rgb(grey);
  hatch.bg = xlsx::Color::from_rgb(0xFFFFFF);
  // Column 0 means that this side lacks the column. Naming the other side's column keeps two such
  // labels apart.
  auto side = [](std::string_view name, int col, std::string_view other_name, int other) {
    if (col != 0) return std::string(name) + " " + xlsx::column_letters(col);
    return std::string(name) + " — (" + std::string(other_name) + " " +
           xlsx::column_letters(other) + ")";
  };
  // `u` counts from 1, so the first unified column lands on each block's first column. The bound
  // stops a match wider than `cmax` from writing past its block.
  for (int u = 1; u <= std::min(match.width(), g.cmax); ++u) {
    const matching::UnifiedColumn& c = match.columns[u - 1];
    const std::pair<int, std::string> headings[] = {
        {g.sidx1 + u - 1, side("左", c.left, "右", c.right)},
        {g.sidx2 + u - 1, side("右", c.right, "左", c.left)},
        {g.sidx3 + u - 1, matching::source_letters(c)},
    };
    for (const auto& [col, text] : headings) {
      tws.set_value(4, col, text);
      // A default font takes the place of the grey one from `write_headings`.
      tws.set_font(4, col, xlsx::Font{});
    }
    // The hatch replaces the grey fill of row 4, so it has to come after that fill. The merged
    // block gets no hatch.
    if (c.left == 0) tws.set_fill(4, g.sidx1 + u - 1, hatch);
    if (c.right == 0) tws.set_fill(4, g.sidx2 + u - 1, hatch);
  }
}

}  // namespace

// Swaps only '/', byte by byte: "a/b.xlsx" becomes "a\b.xlsx" on Windows and stays as it is on
// Linux. The cast is there because the separator is a wide character on Windows.
std::string with_platform_separators(std::string_view path) {
  std::string out(path);
  const char sep = static_cast<char>(std::filesystem::path::preferred_separator);
  for (char& ch : out) {
    if (ch == '/') ch = sep;
  }
  return out;
}

// The full stop after `diffstr2` is added here, so a text that brings its own would end in two.
std::string file_name_line(std::string_view fname, double threshold, std::string_view diffstr2) {
  std::string out = "ファイル名: ";
  out += with_platform_separators(fname);
  out += " @ Created by ";
  out += toolname;
  out += " v.";
  out += version;
  out += ". threshold=";
  out += matching::real_text(threshold);
  out += ". ";
  out += diffstr2;
  out += ".";
  return out;
}

void frame_gutters(xlsx::Row& row, const DetailLayout& g, StyleMemo& memo) {
  for (int col : {g.sidx1 - 1, g.sidx2 - 1, g.sidx3 - 1, g.eidx3 + 1}) {
    auto at = std::lower_bound(row.cells.begin(), row.cells.end(), col,
                               [](const xlsx::Cell& cell, int c) { return cell.col < c; });
    // A missing gutter cell is inserted at the position found, which keeps the row sorted: with
    // cells in columns 3 and 20, a gutter at 14 goes between them. Insertion can invalidate
    // iterators, hence the reassigned `at` and a new search for each gutter.
    if (at == row.cells.end() || at->col != col) at = row.cells.insert(at, xlsx::Cell{{}, col, 0});
    at->style = memo.filled_grey(at->style);
  }
}

// Restyles the gutter left of the second block only if its cell exists; otherwise the row stays
// unchanged. Call it after `frame_gutters`, which creates the cell and would otherwise apply grey
// over the mark.
void mark_moved_gutter(xlsx::Row& row, const DetailLayout& g, StyleMemo& memo) {
  const int col = g.sidx2 - 1;
  auto at = std::lower_bound(row.cells.begin(), row.cells.end(), col,
                             [](const xlsx::Cell& cell, int c) { return cell.col < c; });
  if (at != row.cells.end() && at->col == col) at->style = memo.marked_moved(at->style);
}

void write_detail_frame(xlsx::Worksheet& tws, const DetailLayout& g, int rmax,
                        std::string_view fname, std::string_view sname1, std::string_view sname2,
                        double threshold, std::string_view diffstr2, StyleMemo& memo,
                        const matching::CompareOptions& options,
                        const matching::ColumnMatch* match) {
  write_headings(tws, g, fname, sname1, sname2, threshold, diffstr2);

  // `rmax` is one past the table's last row: 21 gives a range that ends in row 20. The conditional
  // formats get the same last row.
  const std::string last = std::to_string(rmax - 1);
  tws.tables().push_back(report_table(tws, "A4:" + xlsx::column_letters(g.eidx3) + last));

  constexpr int first_scrolling_col = 14;  // N5: rows 1-4 and columns A-M stay in view
  tws.set_freeze_panes(first_detail_row, first_scrolling_col);

  for (int c = 1; c <= g.eidx3; ++c) fill_grey(tws, 2, c, memo);
  tws.set_row_height(2, 2);
  for (int c = 1; c <= g.eidx3; ++c) fill_grey(tws, 4, c, memo);
  constexpr int last_heading_row = first_detail_row - 1;
  // The inner gutters start at row 3, leaving row 1 free of grey between the blocks; row 2 is
  // already grey across. From `first_detail_row` down, `frame_gutters` does this work.
  for (int gutter : {g.sidx1 - 1, g.sidx2 - 1, g.sidx3 - 1}) {
    for (int r = 3; r <= last_heading_row; ++r) fill_grey(tws, r, gutter, memo);
    tws.set_column_width(gutter, 5);
  }
  // The closing gutter lies one column beyond the fills of rows 2 and 4, so it is filled from row
  // 1 without a break.
  for (int r = 1; r <= last_heading_row; ++r) fill_grey(tws, r, g.eidx3 + 1, memo);
  tws.set_column_width(g.eidx3 + 1, 5);

  for (xlsx::ConditionalFormat& f : difference_formats(g, rmax - 1, options)) {
    tws.conditional_formats().push_back(std::move(f));
  }
  // The heading of a column that takes no part in the comparison is grey in every block.
  for (int c : options.ignored_columns) {
    // Stopping here relies on ascending column numbers. With `cmax` 4 and columns 3 and 9, column
    // 3 is greyed in all three blocks and 9 ends the loop.
    if (c > g.cmax) break;
    for (int block : {g.sidx1, g.sidx2, g.sidx3}) fill_grey(tws, 3, block + c - 1, memo);
  }
  // Without a match the numbered labels remain.
  if (match != nullptr) write_column_headings(tws, g, *match);
}

}  // namespace report
