#include "report/detail_sheet.h"

#include <algorithm>
#include <functional>
#include <future>
#include <source_location>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "matching/fast_align.h"
#include "matching/row_text.h"
#include "matching/step.h"
#include "report/column_widths.h"
#include "report/detail_frame.h"
#include "report/detail_layout.h"
#include "report/detail_limits.h"
#include "report/detail_row.h"
#include "report/detail_row_stream.h"
#include "report/table_rows.h"
#include "report/unified_columns.h"

namespace report {
namespace {

// Shares of the detail sheet's progress: the alignment, then the detail rows.
constexpr double alignment_share = 0.4;
// Below this many rows a sheet's row texts are not worth a thread of their own.
constexpr std::size_t rows_per_thread_minimum = 2048;

// The row texts of rows [first, last] of `ws`.
std::vector<std::string> row_texts(const xlsx::Worksheet& ws, int first, int last, int cmax,
                                   const matching::TargetColumns& columns,
                                   const matching::CompareOptions& options) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(std::max(0, last - first + 1)));
  std::size_t previous = 0;
  for (int r = first; r <= last; ++r) {
    // Room for a row a little longer than the last one: neighbouring rows are alike.
    texts.push_back(matching::gt(ws, r, cmax, columns, options, previous + previous / 8 + 16));
    previous = texts.back().size();
  }
  return texts;
}

// The row texts of both sheets, rows 1 to rmax1 and rmax2, on `threads` threads (1, 2 or 4):
// with two, one sheet each; with four, each sheet in two halves.
std::pair<std::vector<std::string>, std::vector<std::string>> both_row_texts(
    const xlsx::Worksheet& ws1, int rmax1, int cmax1, const xlsx::Worksheet& ws2, int rmax2,
    int cmax2, const matching::TargetColumns& columns, const matching::CompareOptions& options,
    int threads) {
  const int halves = threads >= 4 ? 2 : 1;
  const auto launch = threads > 1 ? std::launch::async : std::launch::deferred;
  auto start = [&](const xlsx::Worksheet& ws, int first, int last, int cmax) {
    return std::async(launch, row_texts, std::cref(ws), first, last, cmax, std::cref(columns),
                      std::cref(options));
  };
  const int middle1 = halves == 2 ? rmax1 / 2 : rmax1;
  const int middle2 = halves == 2 ? rmax2 / 2 : rmax2;
  auto left_head = start(ws1, 1, middle1, cmax1);
  std::future<std::vector<std::string>> left_tail, right_tail;
  if (halves == 2) {
    left_tail = start(ws1, middle1 + 1, rmax1, cmax1);
    right_tail = start(ws2, middle2 + 1, rmax2, cmax2);
  }
  std::vector<std::string> l2 = row_texts(ws2, 1, middle2, cmax2, columns, options);
  std::vector<std::string> l1 = left_head.get();
  for (auto [texts, tail] : {std::pair{&l1, &left_tail}, std::pair{&l2, &right_tail}}) {
    if (!tail->valid()) continue;
    std::vector<std::string> rest = tail->get();
    texts->insert(texts->end(), std::make_move_iterator(rest.begin()),
                  std::make_move_iterator(rest.end()));
  }
  return {std::move(l1), std::move(l2)};
}

}  // namespace

void write_detail_rows(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                       const std::vector<matching::Step>& steps, const DetailLayout& g,
                       const matching::TargetColumns& columns, xlsx::Worksheet& tws, int threads,
                       const std::function<void(double)>& progress) {
  const DetailRows rows(ws1, ws2, steps, g, columns, tws, threads);
  // The gutters' grey, which the frame meets where there is one: a frozen memo adds no style.
  rows.memo().filled_grey(0);
  rows.freeze();
  rows.store(tws, threads, progress);
}

PairSummary cr_ws(xlsx::Worksheet& tws, const xlsx::Worksheet& left_sheet,
                  const xlsx::Worksheet& right_sheet, std::string_view fname,
                  std::string_view sname1, std::string_view sname2, double threshold,
                  const matching::TargetColumns& given_columns, const RunHooks& hooks,
                  const matching::CompareOptions& given_options) {
  if (hooks.log) {
    hooks.log("-, start(" + left_sheet.title() + ")", std::source_location::current());
  }
  auto progress = [&](double fraction) {
    if (hooks.progress) hooks.progress(fraction);
  };

  // Every row of both sheets takes part in a step, so the longer sheet bounds the steps from
  // below: sheets that cannot fit fail here, before their rows are even read.
  check_detail_sheet_fits(std::max(left_sheet.max_row(), right_sheet.max_row()),
                          std::max(left_sheet.max_col(), right_sheet.max_col()), fname, sname1,
                          sname2);
  // Columns matched by their headers: both sheets laid out in one column order, which the
  // detail rows read while the report is saved.
  std::shared_ptr<const UnifiedSheets> unified;
  if (given_options.match_columns) {
    unified = std::make_shared<const UnifiedSheets>(left_sheet, right_sheet, given_columns,
                                                    given_options, sname1, sname2);
  }
  const xlsx::Worksheet& ws1 = unified ? unified->left() : left_sheet;
  const xlsx::Worksheet& ws2 = unified ? unified->right() : right_sheet;
  const matching::TargetColumns& columns = unified ? unified->columns() : given_columns;
  const matching::CompareOptions& options = unified ? unified->options() : given_options;

  const auto [rmax1, cmax1] = gmax(ws1);
  const auto [rmax2, cmax2] = gmax(ws2);
  check_detail_sheet_fits(std::max(rmax1, rmax2), std::max(cmax1, cmax2), fname, sname1, sname2);
  if (!unified) check_key_columns(options, sname1, cmax1, sname2, cmax2);
  const DetailLayout g = detail_layout(std::max(cmax1, cmax2));

  const int threads = std::thread::hardware_concurrency() > 1 ? 2 : 1;
  // The two sheets' row texts are built at the same time when the sheets are long, each in two
  // halves where there are four cores.
  const bool long_sheets = std::min(rmax1, rmax2) >= static_cast<int>(rows_per_thread_minimum);
  const int text_threads = !long_sheets                               ? 1
                           : std::thread::hardware_concurrency() >= 4 ? 4
                                                                      : threads;
  auto [l1, l2] =
      both_row_texts(ws1, rmax1, cmax1, ws2, rmax2, cmax2, columns, options, text_threads);
  double aligned = 0;  // the alignment's whole grows as it goes; the share shown never goes back
  const matching::AlignProgress align_progress = [&](double done, double total) {
    if (hooks.alignment) hooks.alignment(done, total);
    if (total > 0 && done / total > aligned) {
      aligned = done / total;
      progress(alignment_share * aligned);
    }
  };
  std::vector<matching::Step> steps =
      options.shapes_alignment()
          ? align_tables(ws1, ws2, l1, l2, threshold, options, align_progress)
          : matching::align(l1, l2, threshold, align_progress);
  progress(alignment_share);
  check_detail_sheet_fits(static_cast<long>(steps.size()), g.cmax, fname, sname1, sname2);

  const int r = first_detail_row + static_cast<int>(steps.size());
  // Mostly the row texts are the joined texts too, and need not be made again.
  KnownTexts known;
  if (row_texts_are_joined_texts(columns, cmax1, cmax2, options)) known = {&l1, &l2};
  auto summarize = [&](const std::vector<StepOutcome>& outcomes,
                       const std::vector<matching::Step>& pair_steps) {
    PairSummary summary = summarize_pair(outcomes, ws1, ws2, pair_steps, g, hooks.cells, options);
    summary.left = {std::string(fname), std::string(sname1)};
    summary.right = {std::string(fname), std::string(sname2)};
    summary.left_rows = rmax1;
    summary.right_rows = rmax2;
    summary.column_names = column_names(ws1, ws2, options.header_rows, g.cmax);
    if (unified) unified->to_source_letters(summary);
    return summary;
  };
  if (hooks.summary_only) {
    const std::vector<StepOutcome> outcomes =
        step_outcomes(ws1, ws2, steps, g, columns, threads, known, options, false);
    progress(1.0);
    return summarize(outcomes, steps);
  }
  auto rows = std::make_shared<DetailRows>(ws1, ws2, std::move(steps), g, columns, tws, threads,
                                           known, options);
  rows->hold(unified);
  // The row texts are done with; their memory goes to the detail rows.
  l1 = std::vector<std::string>();
  l2 = std::vector<std::string>();
  PairSummary summary = summarize(rows->outcomes(), rows->steps());

  cwdt(ws1, tws, g.sidx1, g.cmax);
  cwdt(ws2, tws, g.sidx2, g.cmax);
  cwdt(ws1, tws, g.sidx3, g.cmax);
  // The merged block shows a right-only column as the right block does, at its width.
  if (unified) {
    for (int u : options.one_sided_columns) {
      if (u > g.cmax || unified->match().columns[u - 1].left != 0) continue;
      if (const auto width = tws.column_width(g.sidx2 + u - 1)) {
        tws.set_column_width(g.sidx3 + u - 1, *width);
      }
    }
  }

  const int rmax = r;
  write_detail_frame(tws, g, rmax, fname, sname1, sname2, threshold, columns.diffstr2, rows->memo(),
                     options, unified ? &unified->match() : nullptr);
  rows->freeze();
  if (hooks.stream_rows) {
    if (!rows->steps().empty()) tws.set_row_stream(rows, rmax - 1, g.eidx3 + 1);
  } else {
    rows->store(tws, threads,
                [&](double done) { progress(alignment_share + (1 - alignment_share) * done); });
  }
  progress(1.0);
  return summary;
}

}  // namespace report
