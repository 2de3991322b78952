#pragma once

#include <string>
#include <vector>

namespace bench {

// Seconds of one whole run of `program` with `args`, its standard output sent to /dev/null;
// -1 when it did not exit with status 0.
double run_seconds(const std::string& program, const std::vector<std::string>& args);

// One whole run of `program` with `args` (standard output to /dev/null): its seconds and its
// peak resident memory in bytes, both -1 when it did not exit with status 0.
struct ProcessFigures {
  double seconds = -1;
  double peak_bytes = -1;
};
ProcessFigures run_process(const std::string& program, const std::vector<std::string>& args);

// Starts the process that starts every later run_process, forked now while this process is
// small: a run's peak memory then counts nothing of this process. Call it before the benchmark
// holds much (bench/small_spawner.cpp does, before main); runs start directly without it.
void start_small_spawner();

// The median of `values`. REQUIRES: not empty.
double median(std::vector<double> values);

}  // namespace bench
