// What each comparison option costs: the built program on 100 000 rows of 20 columns per side
// (2% of the rows changed, inserted or deleted; one column of formulas), a run with the option
// against a plain run, taken in turn so that both meet the same load. Counters: the medians of
// both and the median of their ratios. Goals: at most 1.1x a plain run for each option, 1.2x for
// --formulas.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/in_turn.h"
#include "xlsx/model/workbook.h"
#include "xlsx/write/writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int rows = 100000;
constexpr int cols = 20;

void fill_row(xlsx::Worksheet& ws, int row, int key, bool changed) {
  ws.set_value(row, 1, "P-" + std::to_string(100000 + key));
  ws.set_value(row, 2, (key % 3 == 0 ? "Item " : "item  ") + std::to_string(key % 1013));
  ws.set_value(row, 3, static_cast<std::int64_t>(key * 13 % 100000));
  ws.set_value(row, 4, key * 0.125 + (changed ? 1e-9 : 0));
  ws.set_value(row, 5, xlsx::DateTime{2020 + key % 6, 1 + key % 12, 1 + key % 28, key % 24});
  for (int c = 6; c < cols; ++c) ws.set_value(row, c, "v" + std::to_string((key * 31 + c) % 997));
  // A formula with its value, as applications save it. It names no cell: a relative reference
  // would change its text in every row below an inserted one, and the comparison would then
  // measure that difference rather than the option.
  const std::int64_t value = key * 13 % 100000 * 2;
  ws.set_value(
      row, cols,
      xlsx::Formula("=" + std::to_string(key * 13 % 100000) + "*2", static_cast<double>(value)));
  if (changed) ws.set_value(row, 3, std::string("改定"));
}

const fs::path& input_workbook() {
  static const fs::path path = [] {
    const fs::path p = fs::temp_directory_path() / "velmora_options_bench.xlsx";
    xlsx::Workbook wb;
    auto& l = wb.add_sheet("L");
    auto& r = wb.add_sheet("R");
    int rr = 0;
    for (int key = 1; key <= rows; ++key) {
      fill_row(l, key, key, false);
      const int kind = key % 50 == 0 ? (key / 50) % 3 : -1;
      if (kind == 2) continue;                              // deleted
      if (kind == 1) fill_row(r, ++rr, rows + key, false);  // inserted before it
      fill_row(r, ++rr, key, kind == 0);                    // changed or kept
    }
    xlsx::write_workbook(wb, p);
    return p;
  }();
  return path;
}

// The arguments of one run of the program with `options`.
std::vector<std::string> arguments(const std::vector<std::string>& options) {
  const fs::path output = fs::temp_directory_path() / "velmora_options_bench_report.xlsx";
  std::vector<std::string> args = {input_workbook().string(), "L", "R", "-o", output.string()};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

const std::vector<std::vector<std::string>> option_sets = {
    {"--tolerance", "0.001"},
    {"--tolerance", "0.001,0.0001"},
    {"--ignore-case"},
    {"--ignore-space"},
    {"--ignore-columns", "E"},
    {"--formulas"},
    {"--tolerance", "0.001", "--ignore-case", "--ignore-space", "--ignore-columns", "E",
     "--formulas"}};

void BM_OptionAgainstPlainRun(benchmark::State& state) {
  const std::vector<std::string>& options = option_sets[static_cast<std::size_t>(state.range(0))];
  std::string label;
  for (const std::string& o : options) label += (label.empty() ? "" : " ") + o;
  state.SetLabel(label);
  input_workbook();
  bench::run_in_turn(state, VELMORA_PROGRAM, arguments({}), arguments(options), "plain_s",
                     "option_s", "x_plain");
}
BENCHMARK(BM_OptionAgainstPlainRun)
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
