// Rows matched by key: a table of N rows x 20 columns with an id column, 1 row in 150 changed,
// 1 in 150 added and 1 in 150 deleted on the right. BM_Default compares the two sheets with the
// rows in the same order, as the default comparison sees them; BM_Keyed compares the left sheet
// with the right one re-sorted at random, paired by the id column. Both build the detail sheet
// up to the rows the save makes (row texts, alignment, every step's outcome, the summary).
// BM_ProcessKeyedAgainstPlainRun times the whole program on the same tables of 100 000 rows
// written to a workbook (reading, the comparison and the save, whose detail rows read the
// re-sorted right sheet out of order too): a keyed run on the re-sorted sheet against a plain
// run on the sheet in the left order, taken in turn.
//
//   keyed_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Keyed at 100 000 rows against Default at 100 000 is the cost of the key; Keyed at 1 000 000
// against Keyed at 100 000 is its growth. BM_Growth takes both sizes of both in turn and prints
// the growth ratios themselves:
//
//   keyed_bench --benchmark_filter=BM_Growth

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/in_turn.h"
#include "matching/compare_options.h"
#include "report/constants.h"
#include "report/detail_sheet.h"
#include "xlsx/model/workbook.h"
#include "xlsx/write/writer.h"

namespace {

constexpr int cols = 20;

void fill_row(xlsx::Worksheet& ws, int row, int key, bool changed) {
  ws.set_value(row, 1, std::string("item-") + std::to_string(key));
  ws.set_value(row, 2, static_cast<std::int64_t>(key * 7));
  ws.set_value(row, 3, key * 0.25);
  for (int c = 4; c <= cols; ++c) {
    ws.set_value(row, c, "text " + std::to_string(key % 97) + "-" + std::to_string(c));
  }
  if (changed) ws.set_value(row, 5, std::string("changed"));
}

struct Tables {
  xlsx::Workbook wb;
  xlsx::Worksheet* left = nullptr;
  xlsx::Worksheet* right = nullptr;
  xlsx::Worksheet* resorted_right = nullptr;  // only in the workbook of the whole runs
};

// The left table and the right one, its rows in the left order or re-sorted; with `both`, the
// right sheet "R" in the left order and "S" re-sorted.
std::unique_ptr<Tables> make_tables(int rows, bool resorted, bool both = false) {
  auto t = std::make_unique<Tables>();
  t->left = &t->wb.add_sheet("L");
  t->right = &t->wb.add_sheet("R");
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> pick(0, 149);
  struct RightRow {
    int key;
    bool changed;
  };
  std::vector<RightRow> right_rows;
  int r1 = 0;
  for (int key = 1; key <= rows; ++key) {
    const int what = pick(rng);
    if (what != 1) fill_row(*t->left, ++r1, key, false);    // 1: added on the right
    if (what != 2) right_rows.push_back({key, what == 0});  // 2: deleted on the right
  }
  auto fill_right = [&](xlsx::Worksheet& ws) {
    int r2 = 0;
    for (const RightRow& row : right_rows) fill_row(ws, ++r2, row.key, row.changed);
  };
  if (both) fill_right(*t->right);
  if (resorted || both) std::shuffle(right_rows.begin(), right_rows.end(), rng);
  if (both) {
    t->resorted_right = &t->wb.add_sheet("S");
    fill_right(*t->resorted_right);
  } else {
    fill_right(*t->right);
  }
  return t;
}

// One pair of tables at a time: a million-row pair is large.
const Tables& tables(int rows, bool resorted) {
  static std::unique_ptr<Tables> held;
  static int held_rows = 0;
  static bool held_resorted = false;
  if (!held || held_rows != rows || held_resorted != resorted) {
    held.reset();
    held = make_tables(rows, resorted);
    held_rows = rows;
    held_resorted = resorted;
  }
  return *held;
}

matching::CompareOptions options_of(bool keyed) {
  matching::CompareOptions options;
  if (keyed) {
    options.key_text = "A";
    options.key_columns = {1};
  }
  return options;
}

void compare(benchmark::State& state, bool keyed, bool resorted) {
  const Tables& t = tables(static_cast<int>(state.range(0)), resorted);
  const matching::CompareOptions options = options_of(keyed);
  report::RunHooks hooks;
  hooks.stream_rows = true;
  for (auto _ : state) {
    xlsx::Workbook report;
    xlsx::Worksheet& tws = report.add_sheet(std::string(report::detail_sheet_title));
    const report::PairSummary s =
        report::cr_ws(tws, *t.left, *t.right, "book.xlsx", "L", "R", 0.1, {}, hooks, options);
    benchmark::DoNotOptimize(s.flagged);
    state.counters["moved"] = static_cast<double>(s.moved);
    state.counters["flagged"] = static_cast<double>(s.flagged);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Default(benchmark::State& state) { compare(state, false, false); }
void BM_Keyed(benchmark::State& state) { compare(state, true, true); }
// The key on the unsorted sheets: what the key costs apart from the re-sorted right sheet, whose
// rows the steps then visit out of order.
void BM_KeyedUnsorted(benchmark::State& state) { compare(state, true, false); }

BENCHMARK(BM_Default)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Default)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_KeyedUnsorted)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Keyed)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Keyed)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Seconds of one comparison of `left` with `right`, up to the rows the save makes, as above.
double compare_seconds(const xlsx::Worksheet& left, const xlsx::Worksheet& right, bool keyed) {
  report::RunHooks hooks;
  hooks.stream_rows = true;
  const auto start = std::chrono::steady_clock::now();
  {
    xlsx::Workbook report;
    xlsx::Worksheet& tws = report.add_sheet(std::string(report::detail_sheet_title));
    const report::PairSummary s =
        report::cr_ws(tws, left, right, "book.xlsx", "L", "R", 0.1, {}, hooks, options_of(keyed));
    benchmark::DoNotOptimize(s.flagged);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The growth from 100 000 rows to 1 000 000, of the keyed comparison of the re-sorted sheet and,
// beside it, of the default comparison of the unsorted one: each iteration times all four in
// turn, so that the sizes meet the same load. Counters: the medians of the four times and the
// medians of the iterations' ratios, 1 000 000 over 100 000 (goal for the keyed one: at most
// 11x), and keyed over default at 100 000 (goal: at most 1.0x).
void BM_Growth(benchmark::State& state) {
  const std::unique_ptr<Tables> small = make_tables(100000, false, true);
  const std::unique_ptr<Tables> large = make_tables(1000000, false, true);
  std::vector<double> keyed_small, keyed_large, plain_small, plain_large;
  std::vector<double> keyed_growth, plain_growth, keyed_cost;
  for (auto _ : state) {
    plain_small.push_back(compare_seconds(*small->left, *small->right, false));
    keyed_small.push_back(compare_seconds(*small->left, *small->resorted_right, true));
    plain_large.push_back(compare_seconds(*large->left, *large->right, false));
    keyed_large.push_back(compare_seconds(*large->left, *large->resorted_right, true));
    keyed_growth.push_back(keyed_large.back() / keyed_small.back());
    plain_growth.push_back(plain_large.back() / plain_small.back());
    keyed_cost.push_back(keyed_small.back() / plain_small.back());
    state.SetIterationTime(keyed_large.back());
  }
  state.counters["keyed_100k_ms"] = 1e3 * bench::median(keyed_small);
  state.counters["keyed_1m_ms"] = 1e3 * bench::median(keyed_large);
  state.counters["plain_100k_ms"] = 1e3 * bench::median(plain_small);
  state.counters["plain_1m_ms"] = 1e3 * bench::median(plain_large);
  state.counters["keyed_growth"] = bench::median(keyed_growth);
  state.counters["plain_growth"] = bench::median(plain_growth);
  state.counters["x_plain_100k"] = bench::median(keyed_cost);
}

BENCHMARK(BM_Growth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// The whole program, reading and saving included: the saved detail rows read the right sheet's
// rows in the steps' order as well, which the in-process figures above leave out.
const std::filesystem::path& process_workbook() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path p =
        std::filesystem::temp_directory_path() / "velmora_keyed_bench.xlsx";
    xlsx::write_workbook(make_tables(100000, false, true)->wb, p);
    return p;
  }();
  return path;
}

std::vector<std::string> arguments(const std::string& right, bool keyed) {
  const std::filesystem::path output =
      std::filesystem::temp_directory_path() / "velmora_keyed_bench_report.xlsx";
  std::vector<std::string> args = {process_workbook().string(), "L", right, "-o", output.string()};
  if (keyed) args.insert(args.end(), {"-k", "A"});
  return args;
}

// A keyed run on the right sheet "S" (re-sorted) or "R" (unsorted) against a plain run on "R",
// taken in turn so that both meet the same load. Counters: the medians of both and the median of
// their ratios (goal: at most 1.0x for the re-sorted sheet).
void against_plain_run(benchmark::State& state, const std::string& right) {
  process_workbook();
  bench::run_in_turn(state, VELMORA_PROGRAM, arguments("R", false), arguments(right, true),
                     "plain_s", "keyed_s", "x_plain");
}

void BM_ProcessKeyedAgainstPlainRun(benchmark::State& state) { against_plain_run(state, "S"); }
void BM_ProcessKeyedUnsortedAgainstPlainRun(benchmark::State& state) {
  against_plain_run(state, "R");
}

BENCHMARK(BM_ProcessKeyedAgainstPlainRun)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK(BM_ProcessKeyedUnsortedAgainstPlainRun)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
