#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "matching/compare_options.h"
#include "report/result_counts.h"
#include "xlsx/model/worksheet.h"

namespace report {

// Rows 1 to 22 of the summary sheet: title, column widths, stamp boxes, file and sheet lines,
// usage steps and the result table's heading row. Retitles `ws` with the tool name.
void write_summary_head(xlsx::Worksheet& ws, std::string_view fname, std::string_view sname1,
                        std::string_view sname2);

// Row 23: the link to the detail sheet, both titles and the four formulas, each with the value it
// gives over `detail` as built (its check columns are still empty) as the cell's cached value.
void write_result_row(xlsx::Worksheet& ws, const xlsx::Worksheet& detail, std::string_view sname1,
                      std::string_view sname2);

// One row of the result table: the detail sheet it reads and the two sheet titles.
struct ResultRow {
  std::string detail_title;
  std::string sname1;
  std::string sname2;
  // What the row's formulas give over the detail sheet as built (count_results), which goes into
  // the file as their cached values for viewers that do not calculate. None leaves them without.
  std::optional<ResultCounts> counts;
};

// Rows 23, 24, ...: one result row per compared pair, each with its own link and formulas that
// read its own detail sheet. One row gives exactly write_result_row.
void write_result_rows(xlsx::Worksheet& ws, const std::vector<ResultRow>& rows);

// The result table, its borders, the notes, the footer (elapsed time since `stm`, a wall-clock
// reading in seconds) and the advertisement line. With `pairs` result rows the table ends at row
// 22 + pairs and everything below moves down by pairs - 1.
// The footer names the comparison settings that were given after the target columns.
void write_summary_tail(xlsx::Worksheet& ws, double stm, double threshold,
                        std::string_view diffstr2, int pairs = 1,
                        const matching::CompareOptions& options = {});

// The note that explains the mark of a moved row, in the empty row between the notes and the
// footer. For a report with moved rows. REQUIRES: write_summary_tail with `pairs`.
void write_moved_note(xlsx::Worksheet& ws, int pairs);
// Below the notes, above the footer: that formula cells without a stored value were compared
// as empty, and what to do about it. REQUIRES: write_summary_tail with `pairs`.
void write_uncalculated_note(xlsx::Worksheet& ws, int pairs);

// Below the advertisement line: the sheet titles found in only one of two compared books, under
// a heading. Nothing when both lists are empty. REQUIRES: write_summary_tail with `pairs`.
// Returns the row below the last line written.
int write_unpaired_titles(xlsx::Worksheet& ws, int pairs, const std::vector<std::string>& left_only,
                          const std::vector<std::string>& right_only);

// The columns that one sheet of a pair lacks when columns are matched by their headers, under a
// heading from row `row` down: one line per column, naming the pair's detail sheet, the side,
// the letters and the header text. Nothing when `columns` is empty.
struct OneSidedColumn {
  std::string detail_sheet;
  bool left = true;  // the column is the left sheet's only; else the right sheet's
  std::string letters;
  std::string name;
};
void write_one_sided_columns(xlsx::Worksheet& ws, int row,
                             const std::vector<OneSidedColumn>& columns);

// The title of the detail sheet of pair `k` (1-based): "詳細シート", "詳細シート (2)", ...
std::string detail_title(int k);

// "0:00:5.12" for 5.123 seconds.
std::string format_time(double seconds);

}  // namespace report
