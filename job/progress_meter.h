#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "job/run_progress.h"

namespace job {

// The share of a run done, weighed by its work rather than by its stages, so that a bar moves
// with the time spent. Each row of a compared pair costs one unit for its row text and two for
// its detail row made and saved; the alignment costs what its searches visit, a unit per
// `visits_per_unit` pairs visited, as the alignment foresees it while it runs. On sheets with
// similar rows the alignment is a small part of the run; on sheets with no similar rows its
// searches visit rows x candidates pairs and the bar gives it most of the way.
//
// The shares reported never go down and reach 1 only with finished(). Safe from any thread.
class ProgressMeter {
 public:
  // Row count of each compared pair (left rows + right rows); `progress` may be empty.
  ProgressMeter(RunProgress progress, std::vector<double> pair_rows);

  // The books are read.
  void opened();
  // Pair `pair`'s row texts are made and its alignment has done `done` of `total` foreseen.
  void aligned(std::size_t pair, double done, double total);
  // The save has made and written `fraction` of the report.
  void saved(double fraction);
  void finished();

  // Pairs visited by the alignment's searches that cost as much as one unit: one row's text is
  // about a hundred pair visits.
  static constexpr double visits_per_unit = 100;
  // The share reported once the books are read.
  static constexpr double opened_share = 0.05;

 private:
  void report();  // REQUIRES: mutex_ held

  RunProgress progress_;
  std::vector<double> rows_;
  std::vector<double> align_done_;
  std::vector<double> align_total_;
  std::vector<bool> texts_done_;
  double save_fraction_ = 0;
  double shown_ = 0;
  std::mutex mutex_;
};

}  // namespace job
