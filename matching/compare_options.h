#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace matching {

// The settings that change how two sheets are compared. A default value compares as the plain
// run does.
struct CompareOptions {
  // What counts as a difference.
  std::optional<double> tolerance_abs;  // numbers within this distance are equal
  std::optional<double> tolerance_rel;  // or within this share of the larger magnitude
  bool ignore_case = false;             // texts compare case-folded
  bool ignore_space = false;            // texts compare trimmed, inner white-space runs as one
  std::vector<int> ignored_columns;     // ascending; shown, never compared
  std::string ignored_columns_text;     // as the user gave it, for the footer and the log
  bool formulas = false;                // formula cells compare by their formula text

  // Whether texts are compared in a normalised form (row texts included).
  bool normalises_text() const { return ignore_case || ignore_space; }
  // Whether two values may be equal without being equal as the plain run sees them.
  bool loosens_equality() const { return tolerance_abs.has_value() || normalises_text(); }
  // Whether column `col` takes part in the comparison.
  bool compares(int col) const {
    return ignored_columns.empty() ||
           !std::binary_search(ignored_columns.begin(), ignored_columns.end(), col);
  }
  // Whether anything differs from the plain run.
  bool any() const { return loosens_equality() || !ignored_columns.empty() || formulas; }
};

}  // namespace matching
