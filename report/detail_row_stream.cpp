#include "report/detail_row_stream.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <thread>
#include <vector>

#include "report/detail_frame.h"
#include "report/row_prefetch.h"

namespace report {
namespace {

// Steps a thread takes at a time when two share the work.
constexpr std::size_t steps_per_run = 1024;
// Below this many steps a second thread is not worth starting.
constexpr std::size_t steps_per_thread_minimum = 2048;

int row_of(std::size_t step) { return first_detail_row + static_cast<int>(step); }

// Calls `work(first, last)` over runs of [0, n) on `threads` threads, each thread taking the
// next run as it finishes one, so none waits for another. `done` gets the share taken, from the
// calling thread. The first failure stops them all and is rethrown.
void over_runs(std::size_t n, int threads,
               const std::function<void(std::size_t, std::size_t)>& work,
               const std::function<void(double)>& done = {}) {
  if (threads <= 1 || n < steps_per_thread_minimum) {
    for (std::size_t first = 0; first < n; first += steps_per_run) {
      work(first, std::min(n, first + steps_per_run));
      if (done) done(static_cast<double>(std::min(n, first + steps_per_run)) / n);
    }
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  auto take = [&](bool reports) {
    for (;;) {
      const std::size_t first = next.fetch_add(steps_per_run);
      if (first >= n || stop) return;
      work(first, std::min(n, first + steps_per_run));
      if (reports && done) done(static_cast<double>(std::min(next.load(), n)) / n);
    }
  };
  const int helpers = std::min(threads, static_cast<int>(n / steps_per_thread_minimum) + 1) - 1;
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(std::max(helpers, 0)));
  {
    std::vector<std::jthread> running;  // joined on the way out, also when the caller throws
    for (int h = 0; h < helpers; ++h) {
      running.emplace_back([&, h] {
        try {
          take(false);
        } catch (...) {
          failures[static_cast<std::size_t>(h)] = std::current_exception();
          stop = true;
        }
      });
    }
    try {
      take(true);
    } catch (...) {
      stop = true;
      throw;  // the helpers are joined on the way out
    }
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace

int outcome_threads(int threads, const matching::CompareOptions& options) {
  if (threads < 2 || !options.loosens_equality()) return threads;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, threads, std::max(threads, 4));
}

std::vector<StepOutcome> step_outcomes(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                                       const std::vector<matching::Step>& steps,
                                       const DetailLayout& g,
                                       const matching::TargetColumns& columns, int threads,
                                       KnownTexts known, const matching::CompareOptions& options,
                                       bool keep_texts) {
  std::vector<StepOutcome> outcomes(steps.size());
  auto as_is = [](const std::vector<bool>* rows, int row) {
    return rows == nullptr || row <= 0 || (*rows)[static_cast<std::size_t>(row - 1)];
  };
  // Whether a side's joined text is known: no row, or the row text is it, or the text as shown
  // was kept beside it.
  auto known_side = [&](const std::vector<bool>* rows, const std::vector<xlsx::Text>* shown,
                        int row) { return as_is(rows, row) || shown != nullptr; };
  // The texts are read where they lie, not copied: a copy counts a reference in the text's block,
  // a write to a line that the right rows read out of order would not otherwise dirty.
  static const xlsx::Text no_text;
  auto text_of = [&](const std::vector<xlsx::Text>* texts, const std::vector<bool>* rows,
                     const std::vector<xlsx::Text>* shown, int row) -> const xlsx::Text& {
    if (row <= 0) return no_text;
    const std::vector<xlsx::Text>& from = as_is(rows, row) ? *texts : *shown;
    return from[static_cast<std::size_t>(row - 1)];
  };
  // Two texts in the same storage are the same text.
  auto shared = [](const xlsx::Text& a, const xlsx::Text& b) {
    return a.storage() != nullptr && a.storage() == b.storage();
  };
  // The known right texts of the steps ahead, fetched before they are read out of order: the
  // text's entry first, its characters once the entry is in the cache.
  auto fetch_known = [&](std::size_t k, bool characters) {
    if (k >= steps.size() || steps[k].right_row <= 0) return;
    const xlsx::Text& text = (*known.right)[static_cast<std::size_t>(steps[k].right_row - 1)];
    __builtin_prefetch(characters ? static_cast<const void*>(text.view().data()) : &text);
  };
  const bool scattered = any_moved(steps);
  const RowPrefetch ahead(ws2, steps, &matching::Step::right_row);
  const bool fetch_rows = scattered && (known.left == nullptr || known.right == nullptr);
  const bool fetch_texts = scattered && !fetch_rows;
  constexpr std::size_t text_distance = 8;
  over_runs(steps.size(), threads, [&](std::size_t first, std::size_t last) {
    StepOutcome before;  // the outcome of the step before from its texts alone
    if (fetch_rows) ahead.start(first);
    for (std::size_t j = first; fetch_texts && j < first + 2 * text_distance; ++j) {
      fetch_known(j, false);
      if (j < first + text_distance) fetch_known(j, true);
    }
    for (std::size_t k = first; k < last; ++k) {
      if (fetch_rows) ahead.before(k);
      if (fetch_texts) {
        fetch_known(k + 2 * text_distance, false);
        fetch_known(k + text_distance, true);
      }
      const matching::Step& step = steps[k];
      if (known.left == nullptr || known.right == nullptr ||
          !known_side(known.left_as_is, known.left_shown, step.left_row) ||
          !known_side(known.right_as_is, known.right_shown, step.right_row)) {
        outcomes[k] = step_outcome(ws1, ws2, step, g, columns, options, keep_texts);
        continue;
      }
      const xlsx::Text& left =
          text_of(known.left, known.left_as_is, known.left_shown, step.left_row);
      const xlsx::Text& right =
          text_of(known.right, known.right_as_is, known.right_shown, step.right_row);
      // Rows repeating the texts of the pair before (one long text shown by many rows) have its
      // outcome: the ratio is worked out once.
      const bool repeats = k > first && step.kind == matching::StepKind::pair &&
                           steps[k - 1].kind == matching::StepKind::pair &&
                           shared(left, before.left) && shared(right, before.right);
      // The texts stay in `before` even where the outcome drops them: they are shared, and a
      // run without a report works the ratio of a repeated pair out once too.
      if (!repeats) before = step_outcome_sharing(step, left, right);
      outcomes[k] = before;
      if (options.loosens_equality() && step.kind == matching::StepKind::pair) {
        outcomes[k] = with_flag(std::move(outcomes[k]),
                                pair_differs(ws1, ws2, step, g.cmax, columns, options));
      }
      if (!keep_texts) outcomes[k].left = outcomes[k].right = xlsx::Text();
    }
  });
  return outcomes;
}

DetailRows::DetailRows(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                       std::vector<matching::Step> steps, const DetailLayout& g,
                       const matching::TargetColumns& columns, xlsx::Worksheet& tws, int threads,
                       KnownTexts known, matching::CompareOptions options)
    : ws1_(ws1),
      ws2_(ws2),
      steps_(std::move(steps)),
      g_(g),
      memo_(std::make_unique<StyleMemo>(tws)),
      options_(std::move(options)),
      scattered_(any_moved(steps_)) {
  // The outcomes and the styles read the same rows and nothing of each other: where there are
  // cores to spare, the styles are met on a thread of their own meanwhile, in the same order.
  // Both are bound by reading rows, the right ones out of order when pairs moved.
  const bool beside = threads > 1 && std::thread::hardware_concurrency() > 2;
  auto styles = std::async(beside ? std::launch::async : std::launch::deferred, [&] {
    remember_detail_styles(ws1_, ws2_, steps_, g_.cmax, *memo_, options_);
  });
  outcomes_ = step_outcomes(ws1_, ws2_, steps_, g_, columns, outcome_threads(threads, options_),
                            known, options_);
  styles.get();
  // A moved row's right gutter: met here, after every other style, so that the style ids of a
  // report without moved rows stay as they were.
  if (scattered_) {
    memo_->marked_moved(memo_->filled_grey(0));
  }
}

std::uint64_t DetailRows::cells() const {
  std::uint64_t n = 0;
  for (const matching::Step& step : steps_) n += detail_row_width(g_, step);
  return n;
}

void DetailRows::make(std::size_t first, std::size_t last, std::vector<xlsx::Row>& out) const {
  out.reserve(out.size() + (last - first));
  const RowPrefetch ahead(ws2_, steps_, &matching::Step::right_row);
  if (scattered_) ahead.start(first);
  for (std::size_t k = first; k < last; ++k) {
    if (scattered_) ahead.before(k);
    xlsx::Row row =
        detail_row(ws1_, ws2_, steps_[k], outcomes_[k], g_, row_of(k), *memo_, options_);
    frame_gutters(row, g_, *memo_);
    if (steps_[k].moved) mark_moved_gutter(row, g_, *memo_);
    out.push_back(std::move(row));
  }
}

void DetailRows::store(xlsx::Worksheet& tws, int threads,
                       const std::function<void(double)>& progress) const {
  std::vector<xlsx::Row> built(steps_.size());
  over_runs(
      steps_.size(), threads,
      [&](std::size_t first, std::size_t last) {
        std::vector<xlsx::Row> run;
        make(first, last, run);
        std::move(run.begin(), run.end(), built.begin() + static_cast<std::ptrdiff_t>(first));
      },
      progress);
  tws.reserve_rows(tws.rows().size() + built.size());
  for (xlsx::Row& row : built) tws.add_row(std::move(row));
}

bool row_texts_are_joined_texts(const matching::TargetColumns& columns, int cmax1, int cmax2) {
  if (cmax1 != cmax2) return false;
  for (int c = 1; c <= cmax1; ++c) {
    if (columns.aligns_on(c) != columns.flags_on(c)) return false;
  }
  return true;
}

}  // namespace report
