#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace matching {

// The settings that change how two sheets are compared, beyond the threshold and the target
// columns. Default values compare as a run without options does.
struct CompareOptions {
  // Header rows and keys.
  int header_rows = 0;           // the first rows of each sheet, paired row by row
  std::string key_text;          // the key columns as given ("A,C"); empty for no key
  std::vector<int> key_columns;  // ascending, distinct; empty for no key

  // What counts as a difference.
  std::optional<double> tolerance_abs;  // numbers within this distance are equal
  std::optional<double> tolerance_rel;  // or within this share of the larger magnitude
  bool ignore_case = false;             // texts compare case-folded
  bool ignore_space = false;            // texts compare trimmed, inner white-space runs as one
  std::vector<int> ignored_columns;     // ascending; shown, never compared
  std::string ignored_columns_text;     // as the user gave it, for the footer and the log
  bool formulas = false;                // formula cells compare by their formula text

  // Columns.
  bool match_columns = false;  // columns pair by the texts of the last header row, not by letter
  // Set by the comparison once columns are matched: the columns (in the unified order) that one
  // sheet lacks. Shown, never compared: a one-sided column is one difference, not one per row.
  std::vector<int> one_sided_columns;

  bool keyed() const { return !key_columns.empty(); }
  // Whether rows are aligned other than by the default rule alone.
  bool shapes_alignment() const { return header_rows > 0 || keyed(); }

  // Whether texts are compared in a normalised form (row texts included).
  bool normalises_text() const { return ignore_case || ignore_space; }
  // Whether two values may be equal without being equal as the plain run sees them.
  bool loosens_equality() const { return tolerance_abs.has_value() || normalises_text(); }
  // Whether column `col` takes part in the comparison.
  bool compares(int col) const {
    return compares_every_column() ||
           (!std::binary_search(ignored_columns.begin(), ignored_columns.end(), col) &&
            !std::binary_search(one_sided_columns.begin(), one_sided_columns.end(), col));
  }
  bool compares_every_column() const {
    return ignored_columns.empty() && one_sided_columns.empty();
  }
  // Whether column `col` is one that one of the sheets lacks.
  bool one_sided(int col) const {
    return std::binary_search(one_sided_columns.begin(), one_sided_columns.end(), col);
  }
  // Whether what counts as a difference differs from the plain run.
  bool any() const { return loosens_equality() || !compares_every_column() || formulas; }
};

}  // namespace matching
