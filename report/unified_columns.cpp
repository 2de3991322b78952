/*
 * Lays two sheets out in one shared column order found from their header texts, and translates
 * results back. The constructor matches the headers, rejects unusable keys, copies a sheet only
 * when its columns would shift, then rewrites the settings as unified positions. After a
 * comparison on that layout, to_source_letters uses the same match to restore each sheet's
 * letters. Run it once per summary: a second run would translate letters already translated and
 * append the one-sided columns again.
 */
#include "report/unified_columns.h"

#include <algorithm>

#include "matching/target_columns.h"
#include "report/column_widths.h"
#include "report/table_rows.h"
#include "xlsx/model/cell_ref.h"

namespace report {
namespace {

// Whether a side's sources are its own columns in order, over the whole unified width: its
// sheet then stands for itself.
bool in_place(const std::vector<int>& sources, int cmax) {
  // For width 3, {1, 2, 3} is in place; {2, 1, 3} or a list of four is not.
  if (static_cast<int>(sources.size()) != std::max(cmax, 1)) return false;
  for (std::size_t u = 0; u < sources.size(); ++u) {
    if (sources[u] != static_cast<int>(u) + 1) return false;
  }
  return true;
}

// Column 0 means the side lacks the column, which gives an empty string.
std::string letters_or_empty(int col) { return col > 0 ? xlsx::column_letters(col) : ""; }

}  // namespace

// Keeps pointers to both sheets, so they must outlive this object wherever no copy is made.
UnifiedSheets::UnifiedSheets(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                             const matching::TargetColumns& columns,
                             const matching::CompareOptions& options, std::string_view sname1,
                             std::string_view sname2)
    : ws1_(&ws1), ws2_(&ws2), columns_(columns), options_(options) {
  const int cmax1 = gmax(ws1).second;
  const int cmax2 = gmax(ws2).second;
  // Matching needs a header row, so 0 header rows still uses row 1, and options_ takes over that
  // value below.
  const int header_row = std::max(options.header_rows, 1);
  match_ = matching::match_columns(matching::header_texts(ws1, header_row, cmax1),
                                   matching::header_texts(ws2, header_row, cmax2));

  // Keys name the left sheet's columns and must be columns both sheets have.
  for (int key : options.key_columns) {
    // A key past the left sheet's width is never looked up; it becomes 0 and fails like an
    // unmatched one.
    const int u = key <= cmax1 ? match_.of_left(key) : 0;
    if (u == 0) {
      throw KeyColumnError("キー列 " + xlsx::column_letters(key) + " がシートの範囲外です: 「" +
                           std::string(sname1) + "」は " + std::to_string(cmax1) + " 列（" +
                           xlsx::column_letters(std::max(cmax1, 1)) + " 列まで）");
    }
    // Unified positions count from 1, the vectors from 0, hence u - 1.
    if (match_.columns[u - 1].right == 0) {
      throw KeyColumnError("キー列 " + xlsx::column_letters(key) + "（見出し「" +
                           match_.names[u - 1] + "」）に対応する列が「" + std::string(sname2) +
                           "」にありません");
    }
  }

  const std::vector<int> left_sources = match_.left_sources();
  const std::vector<int> right_sources = match_.right_sources();
  if (!in_place(left_sources, cmax1)) left_copy_.emplace(ws1.with_columns(left_sources));
  if (!in_place(right_sources, cmax2)) right_copy_.emplace(ws2.with_columns(right_sources));

  columns_.diffcols = matching::to_unified(columns.diffcols, match_);
  columns_.diffcols2 = matching::to_unified(columns.diffcols2, match_);
  options_.header_rows = header_row;
  options_.key_columns = matching::to_unified(options.key_columns, match_);
  options_.ignored_columns = matching::to_unified(options.ignored_columns, match_);
  options_.one_sided_columns = match_.one_sided();
}

void UnifiedSheets::to_source_letters(PairSummary& summary) const {
  auto unified_column = [&](const std::string& letters) -> const matching::UnifiedColumn* {
    // The summary's letters are still unified here: "C" gives 3, so columns[2]. Letters outside
    // the match give null, and the cell keeps them.
    const int u = matching::col_letter_to_number(letters);
    return u >= 1 && u <= match_.width() ? &match_.columns[u - 1] : nullptr;
  };
  for (FlaggedStep& step : summary.differences) {
    for (CellDifference& cell : step.cells) {
      if (const matching::UnifiedColumn* c = unified_column(cell.column)) {
        // With a column inserted on the right before the left sheet's C, unified D becomes left
        // "C" and right "D".
        cell.column = letters_or_empty(c->left);
        cell.right_column = letters_or_empty(c->right);
      }
    }
  }
  std::vector<std::pair<std::string, std::string>> names;
  for (auto& [letters, name] : summary.column_names) {
    const matching::UnifiedColumn* c = unified_column(letters);
    // A name found only on the right has no left letter and is dropped here; the loop below lists
    // it instead.
    if (c != nullptr && c->left != 0) names.emplace_back(xlsx::column_letters(c->left), name);
  }
  summary.column_names = std::move(names);
  for (std::size_t u = 0; u < match_.columns.size(); ++u) {
    const matching::UnifiedColumn& c = match_.columns[u];
    if (c.right == 0)
      summary.columns_only_left.emplace_back(letters_or_empty(c.left), match_.names[u]);
    if (c.left == 0)
      summary.columns_only_right.emplace_back(letters_or_empty(c.right), match_.names[u]);
  }
}

}  // namespace report
