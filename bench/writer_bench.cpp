// Writing a large workbook to disk: 1 000 000 cells with about 30 styles and mixed values.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "xlsx/model/workbook.h"
#include "xlsx/write/writer.h"

namespace {

namespace fs = std::filesystem;

// Fills one sheet with values that depend only on row and column, so each run writes the same
// content. The value kind follows c % 5, which makes every column uniform.
xlsx::Workbook make_book(int rows, int cols) {
  xlsx::Workbook book;
  xlsx::Worksheet& ws = book.add_sheet("data");
  std::vector<std::uint32_t> styles;
  for (int i = 0; i < 30; ++i) {
    xlsx::Style s;
    s.font.bold = i % 2 == 1;
    if (i % 3 == 0) s.fill = xlsx::Fill::solid(xlsx::Color::from_rgb(0x101010u * (i + 1)));
    if (i % 5 == 0) s.border.bottom = xlsx::BorderSide{"thin", xlsx::Color::from_rgb(0x696969)};
    s.alignment.wrap_text = i % 7 == 0;
    s.font.size = 9 + i % 4;
    // Cells refer to a style by the number intern returns, so the styles have to be registered
    // before any cell is built.
    styles.push_back(book.styles().intern(s));
  }
  for (int r = 1; r <= rows; ++r) {
    xlsx::Row row;
    row.index = r;
    row.cells.reserve(static_cast<std::size_t>(cols));
    for (int c = 1; c <= cols; ++c) {
      xlsx::Cell cell;
      cell.col = c;
      // Adding row and column shifts the styles by one from row to row, so neighbouring cells
      // differ in style both across and down.
      cell.style = styles[static_cast<std::size_t>((r + c) % 30)];
      switch (c % 5) {
        case 0:
          cell.value = "item " + std::to_string((r * 7 + c) % 5000);
          break;
        case 1:
          // Widened before multiplying, so the product is computed in 64 bits.
          cell.value = std::int64_t{r} * c;
          break;
        case 2:
          cell.value = r * 0.37 + c;
          break;
        case 3:
          cell.value = "行 " + std::to_string(r) + " 列 " + std::to_string(c);
          break;
        default:
          // Days stay within 1 to 28, so the date exists in every month; row 30, column 4 gives
          // 2000-05-03.
          cell.value = xlsx::Date{2000 + r % 30, 1 + c % 12, 1 + r % 28};
      }
      row.cells.push_back(std::move(cell));
    }
    ws.add_row(std::move(row));
  }
  return book;
}

// Resident memory now, in MB.
double resident_mb() {
  // The first two fields of statm are total and resident size, both counted in pages, hence the
  // multiplication by the page size.
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

void BM_write_million_cells(benchmark::State& state) {
  const int rows = 50'000, cols = 20;
  const xlsx::Workbook book = make_book(rows, cols);
  // The process id keeps runs going on at the same time from writing to the same file.
  const fs::path path =
      fs::temp_directory_path() / ("velmora-writer-bench-" + std::to_string(::getpid()) + ".xlsx");
  // Process CPU time (all threads): on a loaded machine the wall time says little.
  auto cpu_seconds = [] {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  };
  // The model's own memory; the peak minus this is what writing adds.
  state.counters["model_rss_MB"] = resident_mb();
  // Taken after the book is built, so its cost stays out of the CPU figure.
  const double cpu_before = cpu_seconds();
  for (auto _ : state) {
    xlsx::write_workbook(book, path);
  }
  state.counters["cpu_ms_all_threads"] =
      (cpu_seconds() - cpu_before) * 1000.0 / static_cast<double>(state.iterations());
  // kIsRate divides by the elapsed time only, so the total has to include the iterations already:
  // 1,000,000 cells for each one.
  state.counters["cells_per_s"] =
      benchmark::Counter(static_cast<double>(rows) * cols * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // Linux gives ru_maxrss in kilobytes. It is the highest value over the life of the process, so
  // it includes building the book.
  state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
  fs::remove(path);
}
BENCHMARK(BM_write_million_cells)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
