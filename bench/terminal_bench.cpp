// Whole program runs on the workbook of bench/foreign_workbook.h, 100 000 rows by 20 columns per
// side. NoReportAgainstFullRun runs `--no-report --json FILE` and a full run with `--json FILE`
// in turn and reports the medians and the median ratio (goal: at most 0.3x). BookText times
// `velmora --text` of the same book into /dev/null.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/foreign_workbook.h"
#include "bench/in_turn.h"

namespace {

namespace fs = std::filesystem;

constexpr int rows = 100000;

const bench::ForeignWorkbook& book() {
  static const bench::ForeignWorkbook b = bench::write_foreign_workbook(
      fs::temp_directory_path() / "velmora_terminal_bench.xlsx", rows);
  return b;
}

// Seconds of one run of the program with `args`, standard output to /dev/null; -1 when it failed.
double run_seconds(const std::vector<std::string>& args) {
  return bench::run_seconds(VELMORA_PROGRAM, args);
}

using bench::median;

void BM_NoReportAgainstFullRun(benchmark::State& state) {
  const std::string input = book().path.string();
  const fs::path tmp = fs::temp_directory_path();
  const std::string report = (tmp / "velmora_terminal_bench_report.xlsx").string();
  const std::string json = (tmp / "velmora_terminal_bench.json").string();
  bench::run_in_turn(state, VELMORA_PROGRAM, {input, "L", "R", "-o", report, "--json", json},
                     {input, "L", "R", "--no-report", "--json", json}, "full_s", "no_report_s",
                     "x_full");
  fs::remove(report);
  fs::remove(json);
}
BENCHMARK(BM_NoReportAgainstFullRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_BookText(benchmark::State& state) {
  const std::string input = book().path.string();
  std::vector<double> text;
  for (auto _ : state) {
    const double t = run_seconds({"--text", input});
    if (t < 0) state.SkipWithError("velmora --text failed");
    text.push_back(t);
    state.SetIterationTime(t);
  }
  state.counters["text_s"] = median(text);
  state.counters["rows_per_s"] = 2.0 * rows / median(text);
}
BENCHMARK(BM_BookText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
BENCHMARK_MAIN();
