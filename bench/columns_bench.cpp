// Columns matched by their headers (-m): the built program on a table of 100 000 rows by 20
// columns under a header row (2% of the rows changed, inserted or deleted on the right).
// InsertedColumnAgainstPlainRun runs `-m` against the right sheet with one column inserted, and a
// plain run against the same right sheet without it, in turn so that both meet the same load
// (goal: at most 1.1x). SameColumnsAgainstPlainRun is -m where every column keeps its letter:
// the cost of matching alone. Counters: the medians of both and the median of their ratios.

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
constexpr int inserted_at = 8;  // the new column's place in the right sheet "R+"

// Row `row` of a table, its cells in columns 1..cols; with `insert`, the column at inserted_at
// is new and the others move right.
void fill_row(xlsx::Worksheet& ws, int row, int key, bool changed, bool insert) {
  auto col = [&](int c) { return insert && c >= inserted_at ? c + 1 : c; };
  ws.set_value(row, col(1), "P-" + std::to_string(100000 + key));
  ws.set_value(row, col(2), "item " + std::to_string(key % 1013));
  ws.set_value(row, col(3), static_cast<std::int64_t>(key * 13 % 100000));
  ws.set_value(row, col(4), key * 0.125);
  ws.set_value(row, col(5), xlsx::DateTime{2020 + key % 6, 1 + key % 12, 1 + key % 28, key % 24});
  for (int c = 6; c <= cols; ++c) {
    ws.set_value(row, col(c), "v" + std::to_string((key * 31 + c) % 997));
  }
  if (changed) ws.set_value(row, col(3), std::string("改定"));
  if (insert) ws.set_value(row, inserted_at, "n" + std::to_string(key % 89));
}

void header(xlsx::Worksheet& ws, bool insert) {
  for (int c = 1; c <= cols; ++c) {
    ws.set_value(1, insert && c >= inserted_at ? c + 1 : c, "column " + std::to_string(c));
  }
  if (insert) ws.set_value(1, inserted_at, std::string("note"));
}

const fs::path& input_workbook() {
  static const fs::path path = [] {
    const fs::path p = fs::temp_directory_path() / "velmora_columns_bench.xlsx";
    xlsx::Workbook wb;
    auto& l = wb.add_sheet("L");
    auto& r = wb.add_sheet("R");
    auto& inserted = wb.add_sheet("R+");
    header(l, false);
    header(r, false);
    header(inserted, true);
    int rr = 1;
    for (int key = 1; key <= rows; ++key) {
      fill_row(l, key + 1, key, false, false);
      const int kind = key % 50 == 0 ? (key / 50) % 3 : -1;
      if (kind == 2) continue;  // deleted
      if (kind == 1) {          // inserted before it
        ++rr;
        fill_row(r, rr, rows + key, false, false);
        fill_row(inserted, rr, rows + key, false, true);
      }
      ++rr;
      fill_row(r, rr, key, kind == 0, false);
      fill_row(inserted, rr, key, kind == 0, true);
    }
    xlsx::write_workbook(wb, p);
    return p;
  }();
  return path;
}

std::vector<std::string> arguments(const std::string& right, bool match) {
  const fs::path output = fs::temp_directory_path() / "velmora_columns_bench_report.xlsx";
  std::vector<std::string> args = {input_workbook().string(), "L", right, "-o", output.string()};
  if (match) args.push_back("-m");
  return args;
}

void against_plain_run(benchmark::State& state, const std::string& right) {
  input_workbook();
  bench::run_in_turn(state, VELMORA_PROGRAM, arguments("R", false), arguments(right, true),
                     "plain_s", "matched_s", "x_plain");
}

void BM_InsertedColumnAgainstPlainRun(benchmark::State& state) { against_plain_run(state, "R+"); }
void BM_SameColumnsAgainstPlainRun(benchmark::State& state) { against_plain_run(state, "R"); }

BENCHMARK(BM_InsertedColumnAgainstPlainRun)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK(BM_SameColumnsAgainstPlainRun)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
