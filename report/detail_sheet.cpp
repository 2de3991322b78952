#include "report/detail_sheet.h"

#include <algorithm>
#include <functional>
#include <future>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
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

// The row texts of rows first..last. Where `near` is given (the right sheet), a row whose text
// equals a left row's near its place shares that text instead of a block of its own.
RowTexts sheet_row_texts(const xlsx::Worksheet& ws, int first, int last, int cmax,
                         const matching::TargetColumns& columns,
                         const matching::CompareOptions& options, NearbyEqualTexts* near) {
  RowTexts out;
  matching::HeldText held;
  if (near != nullptr) {
    held = [near](int row, std::string_view made) {
      return near->find(static_cast<std::size_t>(row - 1), made);
    };
  }
  // The keys are made beside the texts, from the same rows just read.
  if (!options.normalises_text()) {
    out.texts = options.keyed()
                    ? matching::row_texts(ws, first, last, cmax, columns, options,
                                          options.key_columns, out.keys, held)
                    : matching::row_texts(ws, first, last, cmax, columns, options, held);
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
    const xlsx::Text* equal = held ? held(r, text) : nullptr;
    if (equal != nullptr) {
      out.texts.push_back(*equal);
    } else {
      out.texts.emplace_back(text);
    }
    if (options.keyed()) out.keys.add_row(ws, r, options.key_columns);
    if (!same) {
      out.as_is[static_cast<std::size_t>(r - first)] = false;
      out.shown[static_cast<std::size_t>(r - first)] = xlsx::Text(shown);
    }
  }
  return out;
}

// The row texts of both sheets, rows 1 to rmax1 and rmax2, one sheet after the other, each in
// `parts` parts on threads of their own. The right rows equal to left ones near their place
// share the left texts as they are made: the rows both sheets have alike hold their texts once
// from here to the end of the save (the outcomes, the detail rows and the report's shared
// strings share them), and their right copies are never made, which costs less time than
// making them.
std::pair<RowTexts, RowTexts> both_row_texts(const xlsx::Worksheet& ws1, int rmax1, int cmax1,
                                             const xlsx::Worksheet& ws2, int rmax2, int cmax2,
                                             const matching::TargetColumns& columns,
                                             const matching::CompareOptions& options, int parts) {
  const auto launch = parts > 1 ? std::launch::async : std::launch::deferred;
  auto sheet = [&](const xlsx::Worksheet& ws, int rmax, int cmax,
                   const std::vector<xlsx::Text>* left) {
    // The last row of part k.
    auto part_end = [rmax, parts](int k) {
      return static_cast<int>(static_cast<long long>(rmax) * k / parts);
    };
    auto part = [&, left](int k) {
      std::optional<NearbyEqualTexts> near;
      if (left != nullptr) near.emplace(*left);
      return sheet_row_texts(ws, part_end(k) + 1, part_end(k + 1), cmax, columns, options,
                             near ? &*near : nullptr);
    };
    std::vector<std::future<RowTexts>> rest;
    for (int k = 1; k < parts; ++k) rest.push_back(std::async(launch, part, k));
    RowTexts first = part(0);
    // Every part is in before they are joined into the sheet's texts of the right size.
    std::vector<RowTexts> done;
    std::size_t rows = first.texts.size();
    for (std::future<RowTexts>& more : rest) {
      done.push_back(more.get());
      rows += done.back().texts.size();
    }
    first.reserve(rows);
    for (RowTexts& more : done) first.append(std::move(more));
    return first;
  };
  RowTexts l1 = sheet(ws1, rmax1, cmax1, nullptr);
  RowTexts l2 = sheet(ws2, rmax2, cmax2, &l1.texts);
  return {std::move(l1), std::move(l2)};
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
  // Each sheet's row texts are made in parts of at least rows_per_thread_minimum rows, one part
  // per core up to fourteen.
  const int shorter = std::min(rmax1, rmax2);
  const auto cores = static_cast<int>(std::thread::hardware_concurrency());
  const int text_parts = std::clamp(
      std::min(std::min(cores, 14), shorter / static_cast<int>(rows_per_thread_minimum)), 1, 14);
  RowTexts texts1, texts2;
  std::tie(texts1, texts2) =
      both_row_texts(ws1, rmax1, cmax1, ws2, rmax2, cmax2, columns, options, text_parts);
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
