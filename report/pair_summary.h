#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "matching/compare_options.h"
#include "matching/step.h"
#include "report/detail_layout.h"
#include "report/detail_row.h"
#include "xlsx/model/text.h"
#include "xlsx/model/worksheet.h"

namespace report {

// One column of a flagged step whose values differ, with the values' text forms; a side without
// a value (or without a row) has none.
// The values' text forms; a cell's own text is shared with the cell, not copied, so listing the
// cells of many rows that show one long text costs that text once.
struct CellDifference {
  std::string column;  // column letters, "B" (the left sheet's when columns are matched)
  std::optional<xlsx::Text> left;
  std::optional<xlsx::Text> right;
  std::string right_column = {};  // the right sheet's letters when columns are matched; else empty
  friend bool operator==(const CellDifference&, const CellDifference&) = default;
};

// A detail row flagged "x".
struct FlaggedStep {
  int step = 0;  // 1-based step number, the detail row's sequence number
  matching::StepKind kind = matching::StepKind::pair;
  int left_row = 0;                   // 1-based source row; 0 for a right-only step
  int right_row = 0;                  // 1-based source row; 0 for a left-only step
  std::optional<double> ratio;        // the two-decimal ratio of column H, pairs only
  std::vector<CellDifference> cells;  // empty unless listed
  bool moved = false;                 // a pair matched by key out of the right sheet's order
  friend bool operator==(const FlaggedStep&, const FlaggedStep&) = default;
};

struct SheetName {
  std::string book;
  std::string sheet;
  friend bool operator==(const SheetName&, const SheetName&) = default;
};

// Whether a summary lists the differing cells of its flagged steps. Listing them costs about as
// much as building the merged block again when most rows differ, so only a front end that shows
// them asks for it.
enum class CellListing { none, differing };

// What one compared sheet pair came to, as its detail sheet shows it: for scripts that want
// the outcome without opening the report.
struct PairSummary {
  SheetName left;
  SheetName right;
  int left_rows = 0;  // rows of the left sheet taking part in the alignment
  int right_rows = 0;
  long steps = 0;    // detail rows
  long equal = 0;    // pair steps not flagged
  long changed = 0;  // pair steps flagged
  long left_only = 0;
  long right_only = 0;
  long flagged = 0;                      // every step flagged "x": changed + left_only + right_only
  std::vector<FlaggedStep> differences;  // the flagged steps, in step order
  // Header rows and keys.
  long moved = 0;  // pair steps marked moved, flagged or not
  // The names of the columns (letters, name) from the last header row, in column order; only
  // columns with a name, none without header rows.
  std::vector<std::pair<std::string, std::string>> column_names;
  // Columns matched by their header texts: the columns only one sheet has (letters, name), each
  // one difference for the review.
  std::vector<std::pair<std::string, std::string>> columns_only_left;
  std::vector<std::pair<std::string, std::string>> columns_only_right;
  // Formula cells of each sheet read without a stored value, which compare as empty.
  long uncalculated_left = 0;
  long uncalculated_right = 0;
};

// The summary of the detail rows of `steps`, from their outcomes (the x flags and ratios of
// columns F and H). With CellListing::differing each flagged step lists its differing cells: the
// source rows of `ws1` and `ws2` compared over `g.cmax` columns by value equality, as the merged
// block does; a one-sided step lists the cells that hold a value.
PairSummary summarize_pair(const std::vector<StepOutcome>& outcomes, const xlsx::Worksheet& ws1,
                           const xlsx::Worksheet& ws2, const std::vector<matching::Step>& steps,
                           const DetailLayout& g, CellListing cells,
                           const matching::CompareOptions& options = {});

// The cells of one step whose values differ, as summarize_pair lists them.
// Columns that `options` ignore are never listed.
std::vector<CellDifference> differing_cells(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                                            const matching::Step& step, int cmax,
                                            const matching::CompareOptions& options = {});

}  // namespace report
