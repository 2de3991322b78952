#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "matching/column_match.h"
#include "matching/compare_options.h"
#include "matching/target_columns.h"
#include "report/pair_summary.h"
#include "xlsx/model/worksheet.h"

namespace report {

// Two sheets whose columns are matched by their header texts, each laid out in the unified
// column order, with the comparison settings turned from the left sheet's letters into unified
// positions. The same column then stands at the same place on both sides, so the rest of the
// comparison works as it does for columns matched by letter.
class UnifiedSheets {
 public:
  UnifiedSheets(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                const matching::TargetColumns& columns, const matching::CompareOptions& options,
                std::string_view sname1, std::string_view sname2);

  const matching::ColumnMatch& match() const { return match_; }
  // The sheets in the unified order: a copy where a sheet's columns move, else the sheet itself.
  const xlsx::Worksheet& left() const { return left_copy_ ? *left_copy_ : *ws1_; }
  const xlsx::Worksheet& right() const { return right_copy_ ? *right_copy_ : *ws2_; }
  // The target columns, keys and ignored columns in unified positions, the one-sided columns
  // left out of the comparison.
  const matching::TargetColumns& columns() const { return columns_; }
  const matching::CompareOptions& options() const { return options_; }

  // What the summary says in the sheets' own letters: differing cells by both letters, column
  // names by the left letter, and the columns only one sheet has.
  void to_source_letters(PairSummary& summary) const;

 private:
  const xlsx::Worksheet* ws1_;
  const xlsx::Worksheet* ws2_;
  matching::ColumnMatch match_;
  std::optional<xlsx::Worksheet> left_copy_;
  std::optional<xlsx::Worksheet> right_copy_;
  matching::TargetColumns columns_;
  matching::CompareOptions options_;
};

}  // namespace report
