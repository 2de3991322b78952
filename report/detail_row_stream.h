#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "matching/step.h"
#include "matching/target_columns.h"
#include "report/detail_layout.h"
#include "report/detail_row.h"
#include "report/style_memo.h"
#include "xlsx/model/worksheet.h"

namespace report {

// The detail rows of one comparison, one per alignment step from row 5 down, made on demand:
// stored in the sheet at once, or made batch by batch while the report is written. Every step's
// outcome is worked out first, as the summary counts the flags before the rows exist, and the
// memo meets every style the rows use in row order, so the report's style ids come out as one
// thread writing row by row makes them, however the rows are made.
// The joined texts of every row of the two sheets, where the caller has them already: the row
// texts, where those are the joined texts too. Where the row texts are normalised, `left_as_is`
// and `right_as_is` say which rows' texts the normalising left as they are; the other rows'
// joined texts are in `left_shown` and `right_shown`, or are made again where those are null.
struct KnownTexts {
  const std::vector<xlsx::Text>* left = nullptr;  // row r at r - 1
  const std::vector<xlsx::Text>* right = nullptr;
  const std::vector<bool>* left_as_is = nullptr;  // row r at r - 1; null: every row
  const std::vector<bool>* right_as_is = nullptr;
  const std::vector<xlsx::Text>* left_shown = nullptr;  // row r at r - 1, where not as is
  const std::vector<xlsx::Text>* right_shown = nullptr;
};

class DetailRows final : public xlsx::RowStream {
 public:
  // Works out the steps' outcomes on `threads` threads (1 or 2), from `known` texts when given,
  // and meets the rows' styles. `ws1` and `ws2` must outlive the rows; the memo is that of the
  // report sheet `tws`.
  DetailRows(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
             std::vector<matching::Step> steps, const DetailLayout& g,
             const matching::TargetColumns& columns, xlsx::Worksheet& tws, int threads,
             KnownTexts known = {}, matching::CompareOptions options = {});

  const std::vector<matching::Step>& steps() const { return steps_; }
  const std::vector<StepOutcome>& outcomes() const { return outcomes_; }
  // The memo the frame shares, until freeze(): rows are made only after it.
  StyleMemo& memo() const { return *memo_; }
  // No style is added from here on, and rows may be made on several threads.
  void freeze() const { memo_->freeze(); }
  // Keeps `owner`, which owns the sheets the rows are read from, as long as the rows.
  void hold(std::shared_ptr<const void> owner) { owner_ = std::move(owner); }

  std::size_t size() const override { return steps_.size(); }
  std::uint64_t cells() const override;
  // Rows [first, last), with their gutters grey. REQUIRES: freeze().
  void make(std::size_t first, std::size_t last, std::vector<xlsx::Row>& out) const override;

  // Adds every row to `tws`, on `threads` threads; `progress` gets the share made.
  // REQUIRES: freeze().
  void store(xlsx::Worksheet& tws, int threads,
             const std::function<void(double)>& progress = {}) const;

 private:
  const xlsx::Worksheet& ws1_;
  const xlsx::Worksheet& ws2_;
  std::vector<matching::Step> steps_;
  DetailLayout g_;
  std::vector<StepOutcome> outcomes_;
  std::unique_ptr<StyleMemo> memo_;
  matching::CompareOptions options_;
  std::shared_ptr<const void> owner_;
  bool scattered_ = false;  // some pair moved: the right rows are read out of order
};

// The threads that work out the steps' outcomes where `threads` make the detail rows: more, up to
// four where there are the cores, when the options compare the pairs' values cell by cell.
int outcome_threads(int threads, const matching::CompareOptions& options);

// Every step's outcome on `threads` threads, from `known` texts when given. Without
// `keep_texts` the outcomes hold the x flags and ratios only, all that a pair's summary reads:
// for a run that makes no detail rows.
std::vector<StepOutcome> step_outcomes(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                                       const std::vector<matching::Step>& steps,
                                       const DetailLayout& g,
                                       const matching::TargetColumns& columns, int threads,
                                       KnownTexts known = {},
                                       const matching::CompareOptions& options = {},
                                       bool keep_texts = true);

// Whether sheets `cmax1` and `cmax2` columns wide have row texts (matching::gt) that are their
// rows' joined texts too: the same width and the same columns count for both (under options that
// normalise texts, only in the rows whose texts the normalising leaves as they are).
bool row_texts_are_joined_texts(const matching::TargetColumns& columns, int cmax1, int cmax2);

}  // namespace report
