// The whole program, report included, on two books of sheets L and R by 10 columns: 100 000 and
// 1 000 000 rows a side (written once into the temporary folder and kept there, about 100 MB
// for the larger). Each iteration runs both as processes in turn; the counters are medians:
// the seconds of each, x_growth (the larger's time over the smaller's, run by run; linear
// growth is 10), and each one's peak resident memory, also as a multiple of its sheets' XML.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/process_run.h"
#include "bench/table_book.h"

namespace {

namespace fs = std::filesystem;

struct Book {
  fs::path path;
  double xml_bytes = 0;
};

Book table_book(int rows) {
  Book book{fs::temp_directory_path() / ("velmora_growth_" + std::to_string(rows) + ".xlsx")};
  if (!fs::exists(book.path)) bench::write_table_book(book.path, rows);
  book.xml_bytes = static_cast<double>(bench::sheet_xml_bytes(book.path));
  return book;
}

void BM_GrowthAndPeakMemory(benchmark::State& state) {
  static const Book small = table_book(100000);
  static const Book large = table_book(1000000);
  const std::string output = (fs::temp_directory_path() / "velmora_growth_report.xlsx").string();
  std::vector<double> small_s, large_s, growth, small_peak, large_peak;
  for (auto _ : state) {
    const bench::ProcessFigures s =
        bench::run_process(VELMORA_PROGRAM, {small.path.string(), "L", "R", "-o", output});
    const bench::ProcessFigures l =
        bench::run_process(VELMORA_PROGRAM, {large.path.string(), "L", "R", "-o", output});
    if (s.seconds < 0 || l.seconds < 0) {
      state.SkipWithError("velmora failed");
      break;
    }
    small_s.push_back(s.seconds);
    large_s.push_back(l.seconds);
    growth.push_back(l.seconds / s.seconds);
    small_peak.push_back(s.peak_bytes);
    large_peak.push_back(l.peak_bytes);
    state.SetIterationTime(l.seconds);
  }
  if (growth.empty()) return;
  state.counters["s_100k"] = bench::median(small_s);
  state.counters["s_1m"] = bench::median(large_s);
  state.counters["x_growth"] = bench::median(growth);
  state.counters["peak_100k_MB"] = bench::median(small_peak) / 1e6;
  state.counters["peak_1m_MB"] = bench::median(large_peak) / 1e6;
  state.counters["x_sheet_xml_100k"] = bench::median(small_peak) / small.xml_bytes;
  state.counters["x_sheet_xml_1m"] = bench::median(large_peak) / large.xml_bytes;
  fs::remove(output);
}
BENCHMARK(BM_GrowthAndPeakMemory)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
