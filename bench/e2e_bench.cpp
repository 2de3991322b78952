// The whole program on a large workbook: 100 000 rows of 20 columns per side, 2% of the rows
// changed, inserted or deleted, default threshold. EndToEnd runs the built velmora program as a
// user would and reports its peak memory; Stages splits one run into read, row texts,
// alignment, detail rows and save. AgainstFloor does the same on a workbook written as other
// producers write them (bench/foreign_workbook.h) and measures, in turn with each run, the floor
// of reading it: inflating and parsing its two sheets with expat and no handlers, and the codec
// floor: inflating its two sheets and deflating the report's worksheet and shared-string XML with
// ISA-L at the writer's level, on one core. Goals: the whole run at most 1.0x the expat floor and
// 2.5x the codec floor, peak memory at most 1.0x the two sheets' XML.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/codec_floor.h"
#include "bench/foreign_workbook.h"
#include "bench/process_run.h"
#include "bench/xml_floor.h"
#include "matching/fast_align.h"
#include "matching/row_text.h"
#include "matching/step.h"
#include "matching/target_columns.h"
#include "matching/text_form.h"
#include "report/constants.h"
#include "report/detail_sheet.h"
#include "report/summary_sheet.h"
#include "xlsx/model/workbook.h"
#include "xlsx/read/reader.h"
#include "xlsx/write/writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int rows = 100000;
constexpr int cols = 20;

// A label and a number as one text. (Appending keeps GCC 12 from a false -Wrestrict warning on
// "literal" + std::string at -O3.)
std::string labelled(std::string_view label, int number) {
  std::string text(label);
  text += std::to_string(number);
  return text;
}

void fill_row(xlsx::Worksheet& ws, int row, int key, std::uint32_t style, bool changed) {
  ws.set_value(row, 1, labelled("P-", 100000 + key));
  ws.set_value(row, 2, labelled("品目 ", key % 1013));
  ws.set_value(row, 3, static_cast<std::int64_t>(key * 13 % 100000));
  ws.set_value(row, 4, key * 0.125);
  ws.set_value(row, 5, xlsx::Date{2020 + key % 6, 1 + key % 12, 1 + key % 28});
  for (int c = 6; c <= cols; ++c) {
    ws.set_value(row, c, labelled("v", (key * 31 + c) % 997));
  }
  if (changed) ws.set_value(row, 3, std::string("改定"));
  ws.set_style_id(row, 1, style);
  ws.set_style_id(row, 4, style);
}

// Written once per process into the temporary directory; every 50th key is changed on the
// right, inserted on the right or deleted from the right, in turn.
const fs::path& input_workbook() {
  static const fs::path path = [] {
    const fs::path p = fs::temp_directory_path() / "velmora_e2e_bench.xlsx";
    xlsx::Workbook wb;
    xlsx::Style s;
    s.font.bold = true;
    s.fill = xlsx::Fill::solid(xlsx::Color::from_theme(4, 0.6));
    s.number_format = {2, "0.00"};
    const std::uint32_t style = wb.styles().intern(s);
    auto& l = wb.add_sheet("L");
    auto& r = wb.add_sheet("R");
    int rr = 0;
    for (int key = 1; key <= rows; ++key) {
      fill_row(l, key, key, style, false);
      const int kind = key % 50 == 0 ? (key / 50) % 3 : -1;
      if (kind == 2) continue;                                     // deleted
      if (kind == 1) fill_row(r, ++rr, rows + key, style, false);  // inserted before it
      fill_row(r, ++rr, key, style, kind == 0);                    // changed or kept
    }
    xlsx::write_workbook(wb, p);
    return p;
  }();
  return path;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU seconds of the whole process, worker threads included: on a busy shared machine this
// shows the work of a stage where the wall clock also shows the wait.
double process_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One run of the program on `input`; its peak resident memory in bytes, or -1 when it failed.
double run_program(const fs::path& input, const fs::path& output) {
  return bench::run_process(VELMORA_PROGRAM, {input.string(), "L", "R", "-o", output.string()})
      .peak_bytes;
}

void BM_EndToEnd(benchmark::State& state) {
  const fs::path input = input_workbook();
  const fs::path output = fs::temp_directory_path() / "velmora_e2e_bench_report.xlsx";
  double peak = 0;
  for (auto _ : state) {
    const double rss = run_program(input, output);
    if (rss < 0) state.SkipWithError("velmora failed");
    peak = std::max(peak, rss);
  }
  state.counters["peak_rss_MB"] = peak / (1024.0 * 1024.0);
  state.counters["report_MB"] = static_cast<double>(fs::file_size(output)) / (1024.0 * 1024.0);
  fs::remove(output);
}
BENCHMARK(BM_EndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

using bench::median;

void BM_AgainstFloor(benchmark::State& state) {
  static const bench::ForeignWorkbook book =
      bench::write_foreign_workbook(fs::temp_directory_path() / "velmora_foreign_bench.xlsx", rows);
  const fs::path output = fs::temp_directory_path() / "velmora_foreign_bench_report.xlsx";
#ifdef VELMORA_BENCH_CODEC_FLOOR
  // The codec floor deflates the report this program makes of the book.
  if (run_program(book.path, output) < 0) state.SkipWithError("velmora failed");
  const bench::CodecFloor codec(book.path, book.sheet_parts, output);
  std::vector<double> codec_floor, codec_ratio;
#endif
  std::vector<double> program, floor, ratio;
  double peak = 0;
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bench::inflate_and_parse(book.path, book.sheet_parts));
    floor.push_back(seconds_since(t));
#ifdef VELMORA_BENCH_CODEC_FLOOR
    codec_floor.push_back(codec.run());
#endif
    t = std::chrono::steady_clock::now();
    const double rss = run_program(book.path, output);
    program.push_back(seconds_since(t));
    if (rss < 0) state.SkipWithError("velmora failed");
    peak = std::max(peak, rss);
    ratio.push_back(program.back() / floor.back());
#ifdef VELMORA_BENCH_CODEC_FLOOR
    codec_ratio.push_back(program.back() / codec_floor.back());
#endif
    state.SetIterationTime(program.back());
  }
  const double xml = static_cast<double>(book.sheet_xml_bytes);
  state.counters["program_s"] = median(program);
  state.counters["floor_s"] = median(floor);
  state.counters["x_floor"] = median(ratio);
#ifdef VELMORA_BENCH_CODEC_FLOOR
  state.counters["codec_floor_s"] = median(codec_floor);
  state.counters["x_codec_floor"] = median(codec_ratio);
  state.counters["report_xml_MB"] = static_cast<double>(codec.report_xml_bytes()) / 1e6;
#endif
  state.counters["sheet_xml_MB"] = xml / 1e6;
  state.counters["peak_rss_MB"] = peak / 1e6;
  state.counters["x_sheet_xml"] = peak / xml;
  fs::remove(output);
}
BENCHMARK(BM_AgainstFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The same work as one run, stage by stage. Detail rows are the builder's time less the row
// texts and the alignment that it repeats inside.
void BM_Stages(benchmark::State& state) {
  const fs::path input = input_workbook();
  const fs::path output = fs::temp_directory_path() / "velmora_e2e_bench_stages.xlsx";
  double read = 0, texts = 0, alignment = 0, detail = 0, save = 0;
  double read_cpu = 0, detail_cpu = 0, save_cpu = 0;
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    double c = process_cpu_seconds();
    xlsx::Workbook sb = xlsx::read_workbook(input);
    read += seconds_since(t);
    read_cpu += process_cpu_seconds() - c;
    const auto& ws1 = *sb.find_sheet("L");
    const auto& ws2 = *sb.find_sheet("R");
    const matching::TargetColumns columns;

    t = std::chrono::steady_clock::now();
    c = process_cpu_seconds();
    std::vector<std::string> l1, l2;
    l1.reserve(ws1.max_row());
    l2.reserve(ws2.max_row());
    for (int r = 1; r <= ws1.max_row(); ++r)
      l1.push_back(matching::gt(ws1, r, ws1.max_col(), columns));
    for (int r = 1; r <= ws2.max_row(); ++r)
      l2.push_back(matching::gt(ws2, r, ws2.max_col(), columns));
    const double texts_once = seconds_since(t);
    const double texts_cpu = process_cpu_seconds() - c;
    texts += texts_once;

    t = std::chrono::steady_clock::now();
    c = process_cpu_seconds();
    const auto steps = matching::align(l1, l2, 0.1);
    const double alignment_once = seconds_since(t);
    const double alignment_cpu = process_cpu_seconds() - c;
    alignment += alignment_once;
    benchmark::DoNotOptimize(steps.data());

    xlsx::Workbook twb;
    auto& ws = twb.add_sheet(std::string(report::toolname));
    report::write_summary_head(ws, input.string(), "L", "R");
    twb.theme_xml = sb.theme_xml;
    auto& tws = twb.add_sheet(std::string(report::detail_sheet_title));
    t = std::chrono::steady_clock::now();
    c = process_cpu_seconds();
    report::cr_ws(tws, ws1, ws2, input.string(), "L", "R", 0.1, columns);
    detail += seconds_since(t) - texts_once - alignment_once;
    detail_cpu += process_cpu_seconds() - c - texts_cpu - alignment_cpu;
    report::write_result_row(ws, tws, "L", "R");
    report::write_summary_tail(ws, 0.0, 0.1, columns.diffstr2);

    t = std::chrono::steady_clock::now();
    c = process_cpu_seconds();
    xlsx::write_workbook(twb, output);
    save += seconds_since(t);
    save_cpu += process_cpu_seconds() - c;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["read_s"] = read / n;
  state.counters["row_texts_s"] = texts / n;
  state.counters["alignment_s"] = alignment / n;
  state.counters["detail_rows_s"] = detail / n;
  state.counters["save_s"] = save / n;
  state.counters["read_cpu_s"] = read_cpu / n;
  state.counters["detail_rows_cpu_s"] = detail_cpu / n;
  state.counters["save_cpu_s"] = save_cpu / n;
  fs::remove(output);
}
BENCHMARK(BM_Stages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
