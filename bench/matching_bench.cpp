// Similarity ratio and row alignment timings.
//
// Ratio: pairs of 20, 200 and 2 000 characters (a text and an edited copy, Japanese and ASCII
// mixed); the same pairs are timed with Python's difflib when python3 is present, and both
// figures are printed before the benchmark table.
// Alignment workloads (row texts shaped like real sheet rows):
//   W1 10 000 rows a side, 2 % of the rows changed, inserted or deleted, threshold 0.1
//   W2 the same at threshold 0.9
//   W3 1 000 rows a side, no two rows alike, threshold 0.5
//   W4 100 000 rows a side, identical but 50 edits, threshold 0.5
//   W3 rows shaped alike: 1 000 rows a side of the same shape, none reaching threshold 0.9
//   W5 recalculated figures: 1 000 and 5 000 rows a side of 30 columns of 8-digit numbers, each
//      right value the left one plus a little, threshold 0.1; every digit is popular in these
//      240-character texts, so no pair matches a character
//   W6 long similar-looking rows: 750 and 1 500 rows of 30 figures against rows of 210, none
//      similar at threshold 0.1 (timed for growth only, before the table)
// The plain loop (alg() called step by step) runs once on each for scale. Before the table, W5
// is timed at both sizes side by side and the growth printed: linear growth is 5x, the plain
// search's 25x.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "matching/fast_align.h"
#include "matching/reference_alignment.h"
#include "matching/similarity.h"
#include "xlsx/model/utf8.h"

namespace {

using Rows = std::vector<std::string>;

const char32_t kKana[] = U"あいうえおかきくけこさしすせそたちつてとなにぬねのアイウエオカキクケコ";
const char32_t kKanji[] = U"東京都大阪府名古屋市福岡札幌横浜神戸京都山田佐藤鈴木高橋田中伊藤渡辺";

std::string random_text(std::mt19937& rng, int len) {
  std::string s;
  std::uniform_int_distribution<int> kind(0, 3);
  for (int k = 0; k < len; ++k) {
    switch (kind(rng)) {
      case 0:
        xlsx::append_code_point(s, kKana[rng() % (std::size(kKana) - 1)]);
        break;
      case 1:
        xlsx::append_code_point(s, kKanji[rng() % (std::size(kKanji) - 1)]);
        break;
      case 2:
        s += static_cast<char>('a' + rng() % 26);
        break;
      default:
        s += static_cast<char>('0' + rng() % 10);
        break;
    }
  }
  return s;
}

// About one character in ten replaced, inserted or deleted (in code points).
std::string edited(std::mt19937& rng, const std::string& text) {
  std::vector<char32_t> cps = xlsx::decode_utf8(text);
  const std::size_t edits = cps.size() / 10 + 1;
  for (std::size_t e = 0; e < edits; ++e) {
    const std::size_t at = cps.empty() ? 0 : rng() % cps.size();
    const std::string one = random_text(rng, 1);
    const char32_t c = xlsx::decode_utf8(one)[0];
    switch (rng() % 3) {
      case 0:
        cps.insert(cps.begin() + static_cast<std::ptrdiff_t>(at), c);
        break;
      case 1:
        if (!cps.empty()) cps.erase(cps.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      default:
        if (!cps.empty()) cps[at] = c;
        break;
    }
  }
  std::string out;
  for (char32_t c : cps) xlsx::append_code_point(out, c);
  return out;
}

std::pair<std::string, std::string> ratio_pair(int len) {
  std::mt19937 rng(static_cast<unsigned>(len));
  std::string a = random_text(rng, len);
  return {a, edited(rng, a)};
}

// A row of a customer sheet: id, name, city, amount, date, each cell's text form joined.
std::string sheet_row(std::mt19937& rng, int id) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "C%06d", id);
  std::string row = buf;
  row += random_text(rng, 4);
  row += random_text(rng, 6);
  std::snprintf(buf, sizeof buf, "%lu.%lu2024-%02lu-%02lu 00:00:00", rng() % 100000, rng() % 100,
                1 + rng() % 12, 1 + rng() % 28);
  row += buf;
  return row;
}

// Right sheet = left sheet with `edits` rows changed (one cell's text), inserted or deleted.
std::pair<Rows, Rows> edited_sheets(int rows, int edits, unsigned seed) {
  std::mt19937 rng(seed);
  Rows left;
  for (int r = 0; r < rows; ++r) left.push_back(sheet_row(rng, r));
  Rows right = left;
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = rng() % right.size();
    switch (e % 3) {
      case 0:
        right[at] = right[at].substr(0, 7) + random_text(rng, 4) + right[at].substr(7 + 12);
        break;
      case 1:
        right.insert(right.begin() + static_cast<std::ptrdiff_t>(at), sheet_row(rng, 900000 + e));
        break;
      default:
        right.erase(right.begin() + static_cast<std::ptrdiff_t>(at));
        break;
    }
  }
  return {left, right};
}

// Texts drawn from several thousand characters: no pair reaches ratio 0.5.
std::pair<Rows, Rows> unlike_sheets(int rows) {
  std::mt19937 rng(3);
  auto text = [&] {
    std::string s;
    const int len = 15 + static_cast<int>(rng() % 40);
    for (int k = 0; k < len; ++k) xlsx::append_code_point(s, 0x4E00 + rng() % 6000);
    return s;
  };
  Rows l1, l2;
  for (int r = 0; r < rows; ++r) l1.push_back(text());
  for (int r = 0; r < rows; ++r) l2.push_back(text());
  return {l1, l2};
}

// Row texts of a sheet of 8-digit numbers and of its recalculation (each value plus 1 to 99).
std::pair<Rows, Rows> recalculated_figures(int rows) {
  std::mt19937 rng(7);
  Rows l1, l2;
  for (int r = 0; r < rows; ++r) {
    std::string left, right;
    for (int c = 0; c < 30; ++c) {
      const long v = 10000000 + static_cast<long>(rng() % 89000000);
      left += std::to_string(v);
      right += std::to_string(v + 1 + static_cast<long>(rng() % 99));
    }
    l1.push_back(left);
    l2.push_back(right);
  }
  return {l1, l2};
}

struct Workload {
  const char* name;
  Rows l1, l2;
  double threshold;
};

const std::vector<Workload>& workloads() {
  static const std::vector<Workload> w = [] {
    std::vector<Workload> v;
    auto w1 = edited_sheets(10000, 200, 1);
    v.push_back({"W1", w1.first, w1.second, 0.1});
    v.push_back({"W2", w1.first, w1.second, 0.9});
    auto w3 = unlike_sheets(1000);
    v.push_back({"W3", w3.first, w3.second, 0.5});
    auto w4 = edited_sheets(100000, 50, 4);
    v.push_back({"W4", w4.first, w4.second, 0.5});
    // W3 with rows shaped alike (same columns, digits, dates): the cheap bounds rarely rule a
    // pair out, so most of the million comparisons compute a ratio.
    auto w3s = edited_sheets(2000, 0, 5);
    v.push_back({"W3 rows shaped alike, 0.9", Rows(w3s.first.begin(), w3s.first.begin() + 1000),
                 Rows(w3s.first.begin() + 1000, w3s.first.end()), 0.9});
    auto w5 = recalculated_figures(1000);
    v.push_back({"W5 recalculated figures, 1 000 rows", w5.first, w5.second, 0.1});
    auto w5l = recalculated_figures(5000);
    v.push_back({"W5 recalculated figures, 5 000 rows", w5l.first, w5l.second, 0.1});
    return v;
  }();
  return w;
}

void BM_Ratio(benchmark::State& state) {
  const auto [a, b] = ratio_pair(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(matching::similarity_ratio(a, b));
}
BENCHMARK(BM_Ratio)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_Align(benchmark::State& state) {
  const Workload& w = workloads()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(w.name);
  for (auto _ : state) benchmark::DoNotOptimize(matching::align(w.l1, w.l2, w.threshold));
}
BENCHMARK(BM_Align)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// The loop of alg() calls, visiting every pair: for scale, once.
void BM_PlainLoop(benchmark::State& state) {
  const Workload& w = workloads()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(w.name);
  const int max1 = static_cast<int>(w.l1.size()), max2 = static_cast<int>(w.l2.size());
  for (auto _ : state) {
    int i = 0, j = 0, flg = 0;
    for (;;) {
      const auto r = matching::alg(w.l1, w.l2, i, j, max1, max2, flg, w.threshold);
      flg = r.flg;
      if (r.idx1 == -1 && r.idx2 == -1) break;
      if (r.idx1 != -1) ++i;
      if (r.idx2 != -1) ++j;
    }
  }
}
BENCHMARK(BM_PlainLoop)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond);

double align_seconds(const Workload& w) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(matching::align(w.l1, w.l2, w.threshold));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// W5 at 1 000 and 5 000 rows, in turn, five times: the medians and their ratio.
void long_digit_rows_growth() {
  const Workload& small = workloads()[5];
  const Workload& large = workloads()[6];
  std::vector<double> s, l;
  for (int k = 0; k < 5; ++k) {
    s.push_back(align_seconds(small));
    l.push_back(align_seconds(large));
  }
  std::sort(s.begin(), s.end());
  std::sort(l.begin(), l.end());
  std::printf(
      "recalculated figures: 1 000 rows %.3f ms, 5 000 rows %.3f ms, ratio %.1f (goal <= 8)\n",
      s[2] * 1e3, l[2] * 1e3, l[2] / s[2]);
}

// Rows of a sheet whose left rows hold 30 figures and right rows 210 (texts of about 260 and
// 1 850 characters made of the digits and the point), a rare letter here and there, and no right
// row similar to any left row at threshold 0.1.
std::pair<Rows, Rows> long_similar_looking_rows(int rows) {
  std::mt19937 rng(7);
  auto row = [&](int cells) {
    std::string t;
    for (int c = 0; c < cells; ++c) {
      t += std::to_string(rng() % 1000000) + "." + std::to_string(rng() % 100);
      if (rng() % 61 == 0) t += "ABCDEFGH"[rng() % 8];
    }
    return t;
  };
  Rows l1, l2;
  for (int r = 0; r < rows; ++r) l1.push_back(row(30));
  for (int r = 0; r < rows; ++r) l2.push_back(row(210));
  return {l1, l2};
}

// The long similar-looking rows at 750 and 1 500 rows, in turn, five times: the medians and
// their ratio. Processor time, so that other work on the machine does not count.
void long_similar_rows_growth() {
  const auto [s1, s2] = long_similar_looking_rows(750);
  const auto [l1, l2] = long_similar_looking_rows(1500);
  auto seconds = [](const Rows& a, const Rows& b) {
    const std::clock_t start = std::clock();
    benchmark::DoNotOptimize(matching::align(a, b, 0.1));
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  };
  std::vector<double> s, l;
  for (int k = 0; k < 5; ++k) {
    s.push_back(seconds(s1, s2));
    l.push_back(seconds(l1, l2));
  }
  std::sort(s.begin(), s.end());
  std::sort(l.begin(), l.end());
  std::printf(
      "long similar-looking rows: 750 rows %.3f ms, 1 500 rows %.3f ms, ratio %.1f (goal <= 2.5)\n",
      s[2] * 1e3, l[2] * 1e3, l[2] / s[2]);
}

std::string hex(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    out += "0123456789abcdef"[c >> 4];
    out += "0123456789abcdef"[c & 15];
  }
  return out;
}

double our_ratio_us(const std::string& a, const std::string& b) {
  using clock = std::chrono::steady_clock;
  int n = 0;
  const auto start = clock::now();
  double sink = 0;
  while (clock::now() - start < std::chrono::milliseconds(300)) {
    for (int k = 0; k < 100; ++k, ++n) sink += matching::similarity_ratio(a, b);
  }
  benchmark::DoNotOptimize(sink);
  return std::chrono::duration<double, std::micro>(clock::now() - start).count() / n;
}

// Times difflib on the same pairs and prints both figures.
void compare_with_difflib() {
  if (std::system("python3 -c 'import difflib' >/dev/null 2>&1") != 0) {
    std::printf("python3 not available: difflib not timed\n");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velmora_ratio_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto script = dir / "time.py";
  const auto pairs = dir / "pairs.txt";
  const auto result = dir / "us.txt";
  std::ofstream(script)
      << "import sys, difflib, timeit\n"
         "for line in open(sys.argv[1]):\n"
         "    a, b = (bytes.fromhex(h).decode('utf-8') for h in line.split())\n"
         "    t = timeit.Timer(lambda: difflib.SequenceMatcher(None, a, b).ratio())\n"
         "    n, _ = t.autorange()\n"
         "    print(min(t.repeat(3, n)) / n * 1e6)\n";
  const int lengths[] = {20, 200, 2000};
  {
    std::ofstream out(pairs);
    for (int len : lengths) {
      const auto [a, b] = ratio_pair(len);
      out << hex(a) << ' ' << hex(b) << '\n';
    }
  }
  const std::string cmd =
      "python3 '" + script.string() + "' '" + pairs.string() + "' > '" + result.string() + "'";
  if (std::system(cmd.c_str()) == 0) {
    std::ifstream in(result);
    for (int len : lengths) {
      double py = 0;
      in >> py;
      const auto [a, b] = ratio_pair(len);
      const double ours = our_ratio_us(a, b);
      std::printf("ratio %4d chars: velmora %8.3f us, difflib %8.3f us, %.1fx faster\n", len, ours,
                  py, py / ours);
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  compare_with_difflib();
  long_digit_rows_growth();
  long_similar_rows_growth();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
