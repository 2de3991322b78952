/*
 * Turns the events of a run into one rising share for the progress callback. Each event updates
 * its own part of the state under the mutex, then report() recomputes the share over all pairs.
 */
#include "job/progress_meter.h"

#include <algorithm>
#include <utility>

namespace job {
namespace {

constexpr double text_units_per_row = 1;
constexpr double save_units_per_row = 2;

}  // namespace

ProgressMeter::ProgressMeter(RunProgress progress, std::vector<double> pair_rows)
    : progress_(std::move(progress)),
      rows_(std::move(pair_rows)),
      align_done_(rows_.size(), 0.0),
      align_total_(rows_.size(), 0.0),
      texts_done_(rows_.size(), false) {
  // Until its alignment says more, a pair's searches are foreseen to find their pairs at once.
  for (std::size_t k = 0; k < rows_.size(); ++k) align_total_[k] = rows_[k];
}

void ProgressMeter::opened() {
  const std::lock_guard lock(mutex_);
  report();
}

// The first call for a pair also credits its row texts, even when `done` is 0. The total is raised
// to at least `done`, so a pair's alignment never counts as more than complete.
void ProgressMeter::aligned(std::size_t pair, double done, double total) {
  const std::lock_guard lock(mutex_);
  if (pair >= rows_.size()) return;
  texts_done_[pair] = true;
  align_done_[pair] = std::max(done, 0.0);
  align_total_[pair] = std::max(total, align_done_[pair]);
  report();
}

void ProgressMeter::saved(double fraction) {
  const std::lock_guard lock(mutex_);
  save_fraction_ = std::clamp(fraction, 0.0, 1.0);
  report();
}

// Bypasses report(), which stops at 0.999.
void ProgressMeter::finished() {
  const std::lock_guard lock(mutex_);
  shown_ = 1.0;
  if (progress_) progress_(1.0);
}

// The callback runs with the mutex held, so it must not call back into the meter.
void ProgressMeter::report() {
  if (!progress_) return;
  double done = 0;
  double total = 0;
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    const double texts = rows_[k] * text_units_per_row;
    const double saving = rows_[k] * save_units_per_row;
    done +=
        (texts_done_[k] ? texts : 0) + align_done_[k] / visits_per_unit + save_fraction_ * saving;
    total += texts + align_total_[k] / visits_per_unit + saving;
  }
  // One pair of 100 rows aligned 50 of 100: (100 + 0.5) of (100 + 1 + 200) gives 0.05 + 0.95 *
  // 100.5 / 301, about 0.367. Without rows the share stays at 0.05, avoiding a division by zero.
  const double share = total > 0 ? opened_share + (1 - opened_share) * done / total : opened_share;
  // Held below 1 until the run has returned its result; never back.
  shown_ = std::max(shown_, std::min(share, 0.999));
  progress_(shown_);
}

}  // namespace job
