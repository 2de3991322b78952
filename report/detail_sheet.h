#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "matching/compare_options.h"
#include "matching/step.h"
#include "matching/target_columns.h"
#include "report/detail_layout.h"
#include "report/pair_summary.h"
#include "report/run_hooks.h"
#include "xlsx/model/worksheet.h"

namespace report {

// Builds the whole detail sheet into the new, empty sheet `tws`: row texts, the alignment, one
// detail row per step, widths, headings, the table, freeze panes, grey fills and the two
// conditional formats. Row texts and joined texts follow `columns`; advances tno by two. With
// `hooks.stream_rows` the detail rows are left to the save (a row stream of `tws`), and `ws1`
// and `ws2` must outlive it; with `hooks.summary_only` the sheet stays empty and only the
// summary is worked out. Returns the pair's summary: the counts and the flagged
// steps, with their differing cells when `hooks.cells` asks for them. `options` may set header
// rows and key columns (a key column beyond either sheet's last column throws KeyColumnError
// before any detail row is built), and say what counts as a difference: for the row texts, the
// flags, the merged block, the summary and the conditional formats alike.
PairSummary cr_ws(xlsx::Worksheet& tws, const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                  std::string_view fname, std::string_view sname1, std::string_view sname2,
                  double threshold, const matching::TargetColumns& columns,
                  const RunHooks& hooks = {}, const matching::CompareOptions& options = {});

// The detail rows of `steps` into `tws`, which has no rows yet from row 5 down, on `threads`
// threads (1 or 2), with their gutters grey. The rows and the report's style ids come out as one
// thread writing them in order makes them. `progress` gets the share of rows made.
void write_detail_rows(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                       const std::vector<matching::Step>& steps, const DetailLayout& g,
                       const matching::TargetColumns& columns, xlsx::Worksheet& tws, int threads,
                       const std::function<void(double)>& progress = {});

}  // namespace report
