#include "report/detail_sheet.h"

#include <algorithm>
#include <functional>
#include <future>
#include <source_location>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "matching/fast_align.h"
#include "matching/row_text.h"
#include "matching/step.h"
#include "matching/table_align.h"
#include "report/column_widths.h"
#include "report/detail_frame.h"
#include "report/detail_layout.h"
#include "report/detail_limits.h"
#include "report/detail_row.h"
#include "report/detail_row_stream.h"
#include "report/shared_row_texts.h"
#include "report/table_rows.h"
#include "report/unified_columns.h"

namespace report {
namespace {

// Shares of the detail sheet's progress: the alignment, then the detail rows.
constexpr double alignment_share = 0.4;
// Below this many rows a sheet's row texts are not worth a thread of their own.
constexpr std::size_t rows_per_thread_minimum = 2048;

// The row texts of rows [first, last], and where the options normalise texts, for each of
// them whether they left its texts as they are (`as_is`) and, where they did not, the text of
// the same cells as they are (`shown`).
struct RowTexts {
  std::vector<xlsx::Text> texts;
  std::vector<bool> as_is;
  std::vector<xlsx::Text> shown;
  matching::RowKeys keys;  // with a key only

  // Makes room for `rows` rows in all, so that appending parts grows nothing twice.
  void reserve(std::size_t rows) {
    texts.reserve(rows);
    if (!as_is.empty()) as_is.reserve(rows);
    if (!shown.empty()) shown.reserve(rows);
  }
  // Appends the rows of `more`, which follow these.
  void append(RowTexts&& more) {
    texts.insert(texts.end(), std::make_move_iterator(more.texts.begin()),
                 std::make_move_iterator(more.texts.end()));
    as_is.insert(as_is.end(), more.as_is.begin(), more.as_is.end());
    shown.insert(shown.end(), std::make_move_iterator(more.shown.begin()),
                 std::make_move_iterator(more.shown.end()));
    keys.append(std::move(more.keys));
  }
};

RowTexts sheet_row_texts(const xlsx::Worksheet& ws, int first, int last, int cmax,
                         const matching::TargetColumns& columns,
                         const matching::CompareOptions& options) {
  RowTexts out;
  // The keys are made beside the texts, from the same rows just read.
  if (!options.normalises_text()) {
    out.texts = options.keyed() ? matching::row_texts(ws, first, last, cmax, columns, options,
                                                      options.key_columns, out.keys)
                                : matching::row_texts(ws, first, last, cmax, columns, options);
    return out;
  }
  const std::size_t n = static_cast<std::size_t>(std::max(0, last - first + 1));
  out.texts.reserve(n);
  out.as_is.assign(n, true);
  out.shown.resize(n);
  // Buffers that keep their capacity from row to row.
  std::string text, shown;
  for (int r = first; r <= last; ++r) {
    text.clear();
    const bool same = matching::append_gt(text, shown, ws, r, cmax, columns, options);
    out.texts.emplace_back(text);
    if (options.keyed()) out.keys.add_row(ws, r, options.key_columns);
    if (!same) {
      out.as_is[static_cast<std::size_t>(r - first)] = false;
      out.shown[static_cast<std::size_t>(r - first)] = xlsx::Text(shown);
    }
  }
  return out;
}

// The row texts of both sheets, rows 1 to rmax1 and rmax2, on `threads` threads (1 or an even
// number): with two, one sheet each; with more, each sheet in threads / 2 parts.
std::pair<RowTexts, RowTexts> both_row_texts(const xlsx::Worksheet& ws1, int rmax1, int cmax1,
                                             const xlsx::Worksheet& ws2, int rmax2, int cmax2,
                                             const matching::TargetColumns& columns,
                                             const matching::CompareOptions& options, int threads) {
  const int parts = std::max(1, threads / 2);
  const auto launch = threads > 1 ? std::launch::async : std::launch::deferred;
  // The last row of part k of rmax rows.
  auto part_end = [parts](int rmax, int k) {
    return static_cast<int>(static_cast<long long>(rmax) * k / parts);
  };
  auto start = [&](const xlsx::Worksheet& ws, int rmax, int k, int cmax) {
    return std::async(launch, sheet_row_texts, std::cref(ws), part_end(rmax, k) + 1,
                      part_end(rmax, k + 1), cmax, std::cref(columns), std::cref(options));
  };
  std::vector<std::future<RowTexts>> left, right;
  for (int k = 0; k < parts; ++k) {
    left.push_back(start(ws1, rmax1, k, cmax1));
    if (k > 0) right.push_back(start(ws2, rmax2, k, cmax2));
  }
  // The right sheet's first part on this thread.
  RowTexts l2 = sheet_row_texts(ws2, 1, part_end(rmax2, 1), cmax2, columns, options);
  // Every part is in before they are joined into a sheet's texts of the right size.
  auto joined = [](RowTexts first, std::span<std::future<RowTexts>> rest) {
    std::vector<RowTexts> parts;
    std::size_t rows = first.texts.size();
    for (std::future<RowTexts>& part : rest) {
      parts.push_back(part.get());
      rows += parts.back().texts.size();
    }
    first.reserve(rows);
    for (RowTexts& part : parts) first.append(std::move(part));
    return first;
  };
  RowTexts l1 = left.front().get();
  return {joined(std::move(l1), std::span(left).subspan(1)), joined(std::move(l2), right)};
}

// Freeing the row texts of long sheets one by one takes a noticeable while: a thread of its own
// does it, so the caller has its result at once, and a process that ends first leaves the memory
// to the system. A thread that cannot start frees them here.
void free_in_background(RowTexts&& left, RowTexts&& right) {
  try {
    std::thread([texts = std::make_pair(std::move(left), std::move(right))] {}).detach();
  } catch (const std::system_error&) {
    // The closure that held the texts is gone with the thread that never started.
  }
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
  if (unified) {
    // One-sided columns widen the blocks.
    check_detail_sheet_fits(std::max(rmax1, rmax2), std::max(cmax1, cmax2), fname, sname1, sname2);
  } else {
    check_key_columns(options, sname1, cmax1, sname2, cmax2);
  }
  const DetailLayout g = detail_layout(std::max(cmax1, cmax2));

  const int threads = std::thread::hardware_concurrency() > 1 ? 2 : 1;
  // The two sheets' row texts are built at the same time when the sheets are long, each in
  // parts of at least rows_per_thread_minimum rows where there are the cores: two, four where
  // there are eight, six where there are twelve, seven where there are fourteen.
  const int shorter = std::min(rmax1, rmax2);
  const auto cores = std::thread::hardware_concurrency();
  const auto parts_fit = [shorter](int parts) {
    return shorter >= parts * static_cast<int>(rows_per_thread_minimum);
  };
  const int text_threads = !parts_fit(1)                 ? 1
                           : cores >= 14 && parts_fit(7) ? 14
                           : cores >= 12 && parts_fit(6) ? 12
                           : cores >= 8 && parts_fit(4)  ? 8
                           : cores >= 4                  ? 4
                                                         : threads;
  RowTexts texts1, texts2;
  std::tie(texts1, texts2) =
      both_row_texts(ws1, rmax1, cmax1, ws2, rmax2, cmax2, columns, options, text_threads);
  // The rows both sheets have alike hold their texts once from here to the end of the save: the
  // outcomes, the detail rows and the report's shared strings share them.
  if (!hooks.summary_only) share_equal_texts(texts1.texts, texts2.texts);
  std::vector<xlsx::Text>& l1 = texts1.texts;
  std::vector<xlsx::Text>& l2 = texts2.texts;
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
          ? matching::align_table(l1, l2, texts1.keys, texts2.keys, options.header_rows, threshold,
                                  align_progress)
          : matching::align(l1, l2, threshold, align_progress);
  progress(alignment_share);
  check_detail_sheet_fits(static_cast<long>(steps.size()), g.cmax, fname, sname1, sname2);

  const int r = first_detail_row + static_cast<int>(steps.size());
  // Mostly the row texts are the joined texts too, and need not be made again; where the options
  // normalise texts, the rows whose texts they changed have theirs as shown beside them.
  KnownTexts known;
  if (row_texts_are_joined_texts(columns, cmax1, cmax2)) {
    known = {&l1, &l2};
    if (options.normalises_text()) {
      known.left_as_is = &texts1.as_is;
      known.right_as_is = &texts2.as_is;
      known.left_shown = &texts1.shown;
      known.right_shown = &texts2.shown;
    }
  }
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
    // Nothing else runs beside the outcomes: they take the cores there are, up to eight.
    const int summary_threads =
        std::max(threads, static_cast<int>(std::min(8u, std::thread::hardware_concurrency())));
    const std::vector<StepOutcome> outcomes =
        step_outcomes(ws1, ws2, steps, g, columns, summary_threads, known, options, false);
    progress(1.0);
    PairSummary summary = summarize(outcomes, steps);
    free_in_background(std::move(texts1), std::move(texts2));
    return summary;
  }
  auto rows = std::make_shared<DetailRows>(ws1, ws2, std::move(steps), g, columns, tws, threads,
                                           known, options);
  rows->hold(unified);
  // The row texts are done with; the detail rows share those they use.
  texts1 = RowTexts();
  texts2 = RowTexts();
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
