// Two workbooks against one, as whole program runs taken side by side in each round:
// - one pair of 100 000 rows x 10 columns a side from one book (the reference),
// - the same pair with the right sheet in a second book (both books read at the same time),
// - --all-sheets over two books of 20 sheets x 5 000 rows x 10 columns (the same cells).
// Goals: two_books_ratio <= 1.0 and all_sheets_ratio <= 1.2, each time over the reference's.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/process_run.h"
#include "xlsx/model/workbook.h"
#include "xlsx/write/writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int cols = 10;
constexpr int sheets = 20;
constexpr int rows_per_sheet = 5000;

void fill_row(xlsx::Worksheet& ws, int row, int key, bool changed) {
  ws.set_value(row, 1, "K-" + std::to_string(100000 + key));
  ws.set_value(row, 2, "品目 " + std::to_string(key % 1013));
  ws.set_value(row, 3, static_cast<std::int64_t>(changed ? -1 : key * 13 % 100000));
  ws.set_value(row, 4, key * 0.125);
  for (int c = 5; c <= cols; ++c) ws.set_value(row, c, "v" + std::to_string((key * 31 + c) % 997));
}

// Keys first..first+n-1; on the right every 50th is changed and every 97th is missing.
void fill_sheet(xlsx::Worksheet& ws, int first, int n, bool right) {
  int row = 0;
  for (int key = first; key < first + n; ++key) {
    if (right && key % 97 == 0) continue;
    fill_row(ws, ++row, key, right && key % 50 == 0);
  }
}

struct Inputs {
  fs::path one_book, left_book, right_book, left_sheets, right_sheets;
};

const Inputs& inputs() {
  static const Inputs in = [] {
    const fs::path dir = fs::temp_directory_path() / "velmora_two_books_bench";
    fs::create_directories(dir);
    Inputs p{dir / "one.xlsx", dir / "left.xlsx", dir / "right.xlsx", dir / "left20.xlsx",
             dir / "right20.xlsx"};
    const int rows = sheets * rows_per_sheet;
    xlsx::Workbook one, left, right, left20, right20;
    fill_sheet(one.add_sheet("L"), 1, rows, false);
    fill_sheet(one.add_sheet("R"), 1, rows, true);
    fill_sheet(left.add_sheet("L"), 1, rows, false);
    fill_sheet(right.add_sheet("R"), 1, rows, true);
    for (int s = 0; s < sheets; ++s) {
      const std::string title = "S" + std::to_string(s + 1);
      fill_sheet(left20.add_sheet(title), 1 + s * rows_per_sheet, rows_per_sheet, false);
      fill_sheet(right20.add_sheet(title), 1 + s * rows_per_sheet, rows_per_sheet, true);
    }
    xlsx::write_workbook(one, p.one_book);
    xlsx::write_workbook(left, p.left_book);
    xlsx::write_workbook(right, p.right_book);
    xlsx::write_workbook(left20, p.left_sheets);
    xlsx::write_workbook(right20, p.right_sheets);
    return p;
  }();
  return in;
}

// Seconds of one whole run of the program.
double run(const std::vector<std::string>& args) {
  return bench::run_seconds(VELMORA_PROGRAM, args);
}

using bench::median;

void BM_TwoBooksAgainstOne(benchmark::State& state) {
  const Inputs& in = inputs();
  const std::string out = (fs::temp_directory_path() / "velmora_two_books_report.xlsx").string();
  std::vector<double> one, two, all;
  for (auto _ : state) {
    one.push_back(run({in.one_book.string(), "L", "R", "-o", out}));
    two.push_back(run({in.left_book.string(), "L", "R", "-b", in.right_book.string(), "-o", out}));
    all.push_back(run({in.left_sheets.string(), "-b", in.right_sheets.string(), "-a", "-o", out}));
    if (one.back() < 0 || two.back() < 0 || all.back() < 0) state.SkipWithError("velmora failed");
  }
  const double reference = median(one);
  state.counters["one_book_s"] = reference;
  state.counters["two_books_s"] = median(two);
  state.counters["all_sheets_s"] = median(all);
  state.counters["two_books_ratio"] = median(two) / reference;
  state.counters["all_sheets_ratio"] = median(all) / reference;
  fs::remove(out);
}
BENCHMARK(BM_TwoBooksAgainstOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
