#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/process_run.h"

namespace bench {

// Whole runs of `program` with `baseline` and with `candidate` arguments, taken in turn once per
// iteration so that both meet the same load; the iteration's time is the candidate's. Counters:
// the medians of both (`baseline_name`, `candidate_name`) and the median of their ratios
// (`ratio_name`, candidate over baseline).
inline void run_in_turn(benchmark::State& state, const std::string& program,
                        const std::vector<std::string>& baseline,
                        const std::vector<std::string>& candidate, const char* baseline_name,
                        const char* candidate_name, const char* ratio_name) {
  std::vector<double> base, cand, ratio;
  for (auto _ : state) {
    base.push_back(run_seconds(program, baseline));
    cand.push_back(run_seconds(program, candidate));
    if (base.back() < 0 || cand.back() < 0) {
      state.SkipWithError("velmora failed");
      return;
    }
    ratio.push_back(cand.back() / base.back());
    state.SetIterationTime(cand.back());
  }
  state.counters[baseline_name] = median(base);
  state.counters[candidate_name] = median(cand);
  state.counters[ratio_name] = median(ratio);
}

}  // namespace bench
