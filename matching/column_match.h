#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xlsx/model/worksheet.h"

namespace matching {

// Header texts whose case-folded forms are at least this similar (by the similarity ratio) pair
// when no column carries the same text: a renamed "Unit price" still meets "Unit Price (EUR)".
inline constexpr double similar_header_ratio = 0.6;
// Past this many pairs of unpaired header texts (a thousand columns against a thousand) the
// similar texts are not looked for: only equal texts and empty headers pair.
inline constexpr long similar_pairs_limit = 1'000'000;

// One column of the unified order: the source column of each sheet it shows, 0 where that
// sheet has no such column.
struct UnifiedColumn {
  int left = 0;
  int right = 0;
  bool one_sided() const { return left == 0 || right == 0; }
  friend bool operator==(const UnifiedColumn&, const UnifiedColumn&) = default;
};

// How the columns of two tables pair by their header texts, in the unified order: the left
// sheet's order, each right-only column placed after the column that precedes it in the right
// sheet (or first). Position u (1-based) is columns[u - 1].
struct ColumnMatch {
  std::vector<UnifiedColumn> columns;
  std::vector<std::string> names;  // the header text of each unified column, left's or right's

  int width() const { return static_cast<int>(columns.size()); }
  // The unified position of left column `col`; 0 when the left sheet has no such column.
  int of_left(int col) const;
  // The source columns of one side, per unified position (0 where the side lacks it).
  std::vector<int> left_sources() const;
  std::vector<int> right_sources() const;
  // The unified positions of the columns one sheet lacks, ascending.
  std::vector<int> one_sided() const;
  // Whether every column pairs with the column of the same letter.
  bool is_identity() const;
};

// Pairs `left` and `right` header texts (column c at c - 1): first equal texts after trimming
// white space (duplicates k-th to k-th), then among the rest the most similar case-folded texts
// at or above similar_header_ratio (left columns in order; ties to the first right column; not
// past similar_pairs_limit), then the empty headers among themselves by position.
ColumnMatch match_columns(const std::vector<std::string>& left,
                          const std::vector<std::string>& right);

// The header texts of row `row` over columns 1..cmax: each cell's text form, white space trimmed
// at both ends; "" for a cell without a value.
std::vector<std::string> header_texts(const xlsx::Worksheet& ws, int row, int cmax);

// `columns` (ascending left column numbers) as unified positions, ascending; columns the left
// sheet does not have are dropped.
std::vector<int> to_unified(const std::vector<int>& columns, const ColumnMatch& match);

// The column letters a reviewer reads for unified column `c`: "C → D", "C → —", "— → E".
std::string source_letters(const UnifiedColumn& c);

}  // namespace matching
