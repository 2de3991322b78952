// The program on books of a few kilobytes whose cells all show one 1 MiB shared string, with and
// without --json: its peak memory and time. "similar" is 1 000 rows a side showing texts that
// differ in their first character (an 8.6 KB pair of books), "unrelated" 200 rows a side showing
// texts without a character in common (4 KB). The books stay in the temporary folder
// (velmora_repeated_*.xlsx) for measuring other builds on them.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "xlsx/test_support/repeated_text_books.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCharacters = (std::size_t{1} << 20) / 3;  // 1 MiB of ideographs

struct Books {
  fs::path left, right;
};

Books write_books(const char* name, int rows, bool similar) {
  const std::string text = xlsx::ideograph_text(kCharacters);
  const std::string other =
      similar ? xlsx::with_first_changed(text) : xlsx::ideograph_text(kCharacters, 2000, U'\u6000');
  const fs::path dir = fs::temp_directory_path();
  Books books{dir / ("velmora_repeated_" + std::string(name) + "_left.xlsx"),
              dir / ("velmora_repeated_" + std::string(name) + "_right.xlsx")};
  std::ofstream(books.left, std::ios::binary) << xlsx::repeated_text_workbook(text, rows);
  std::ofstream(books.right, std::ios::binary) << xlsx::repeated_text_workbook(other, rows);
  return books;
}

// One run; its peak resident memory in bytes, or -1 when it failed.
double run_program(const Books& books, bool json) {
  const fs::path out = fs::temp_directory_path() / "velmora_repeated_report.xlsx";
  const fs::path summary = fs::temp_directory_path() / "velmora_repeated_summary.json";
  std::vector<std::string> args = {VELMORA_PROGRAM, books.left.string(),  "Sheet1", "Sheet1",
                                   "--right-book",  books.right.string(), "-o",     out.string()};
  if (json) args.insert(args.end(), {"--json", summary.string()});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execv(VELMORA_PROGRAM, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  fs::remove(out);
  fs::remove(summary);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void BM_RepeatedText(benchmark::State& state, const char* name, int rows, bool similar, bool json) {
  const Books books = write_books(name, rows, similar);
  double peak = 0;
  for (auto _ : state) {
    const double rss = run_program(books, json);
    if (rss < 0) state.SkipWithError("velmora failed");
    peak = std::max(peak, rss);
  }
  state.counters["book_KB"] =
      static_cast<double>(fs::file_size(books.left) + fs::file_size(books.right)) / 1e3;
  state.counters["peak_rss_MB"] = peak / 1e6;
}

BENCHMARK_CAPTURE(BM_RepeatedText, similar, "similar", 1000, true, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_RepeatedText, similar_json, "similar", 1000, true, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_RepeatedText, unrelated, "unrelated", 200, false, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_RepeatedText, unrelated_json, "unrelated", 200, false, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
