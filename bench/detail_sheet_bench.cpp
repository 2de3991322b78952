// The detail sheet of a large sheet pair: row texts, alignment, detail rows and frame, all in
// memory. 100 000 rows of 20 columns per side with 2% of rows changed, inserted or deleted.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "matching/fast_align.h"
#include "matching/row_text.h"
#include "matching/step.h"
#include "matching/target_columns.h"
#include "matching/text_form.h"
#include "report/constants.h"
#include "report/detail_row.h"
#include "report/detail_sheet.h"
#include "report/pair_summary.h"
#include "xlsx/model/workbook.h"

namespace {

constexpr int cols = 20;

void fill_row(xlsx::Worksheet& ws, int row, int key, std::uint32_t style, bool changed,
              bool all_changed = false) {
  ws.set_value(row, 1, std::string("item-") + std::to_string(key));
  ws.set_value(row, 2, static_cast<std::int64_t>(key * 7));
  ws.set_value(row, 3, key * 0.25);
  for (int c = 4; c <= cols; ++c) {
    ws.set_value(row, c, "text " + std::to_string(key % 97) + "-" + std::to_string(c));
  }
  if (changed) ws.set_value(row, 5, std::string("changed"));
  if (all_changed) {
    for (int c = 6; c <= cols; ++c) ws.set_value(row, c, "other " + std::to_string(c));
  }
  ws.set_style_id(row, 1, style);
  ws.set_style_id(row, 3, style);
}

struct SheetPair {
  xlsx::Workbook wb;
  xlsx::Worksheet* ws1 = nullptr;
  xlsx::Worksheet* ws2 = nullptr;
};

// `every_row_changed`: the right side differs from the left in most columns of every row.
SheetPair make_pair(int rows, bool every_row_changed = false) {
  SheetPair p;
  p.ws1 = &p.wb.add_sheet("L");
  p.ws2 = &p.wb.add_sheet("R");
  xlsx::Style s;
  s.font.bold = true;
  s.fill = xlsx::Fill::solid(xlsx::Color::from_theme(4, 0.6));
  s.number_format = {2, "0.00"};
  const std::uint32_t style = p.wb.styles().intern(s);
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> pick(0, 149);  // 1 in 150 each: changed, inserted, deleted
  int r1 = 0, r2 = 0;
  for (int key = 1; key <= rows; ++key) {
    const int what = pick(rng);
    if (what != 1) fill_row(*p.ws1, ++r1, key, style, false);  // 1: inserted on the right only
    if (what != 2) {
      fill_row(*p.ws2, ++r2, key, style, what == 0, every_row_changed);  // 2: deleted on the right
    }
  }
  return p;
}

// The steps the alignment makes for the pair at the default threshold.
std::vector<matching::Step> aligned_steps(const SheetPair& p,
                                          const matching::TargetColumns& columns) {
  std::vector<std::string> l1, l2;
  for (int r = 1; r <= p.ws1->max_row(); ++r) l1.push_back(matching::gt(*p.ws1, r, cols, columns));
  for (int r = 1; r <= p.ws2->max_row(); ++r) l2.push_back(matching::gt(*p.ws2, r, cols, columns));
  return matching::align(l1, l2, 0.1);
}

void BM_DetailSheet(benchmark::State& state) {
  const SheetPair p = make_pair(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    xlsx::Workbook report;
    xlsx::Worksheet& tws = report.add_sheet(std::string(report::detail_sheet_title));
    report::cr_ws(tws, *p.ws1, *p.ws2, "book.xlsx", "L", "R", 0.1, {});
    benchmark::DoNotOptimize(tws.max_row());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DetailSheet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The detail rows alone, for steps the alignment has already made.
void BM_DetailRows(benchmark::State& state) {
  const SheetPair p = make_pair(static_cast<int>(state.range(0)));
  const matching::TargetColumns columns;
  const std::vector<matching::Step> steps = aligned_steps(p, columns);
  const report::DetailLayout g = report::detail_layout(cols);
  for (auto _ : state) {
    xlsx::Workbook report;
    xlsx::Worksheet& tws = report.add_sheet(std::string(report::detail_sheet_title));
    report::StyleMemo memo(tws);
    int r = report::first_detail_row;
    for (const auto& step : steps)
      report::write_detail_row(*p.ws1, *p.ws2, step, g, columns, r++, tws, memo);
    benchmark::DoNotOptimize(tws.max_row());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DetailRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The pair's summary from the steps' outcomes: flags counted, differing cells of the flagged
// steps. First argument: 1 makes every row differ; second: 1 lists the differing cells.
void BM_PairSummary(benchmark::State& state) {
  const SheetPair p = make_pair(100000, state.range(0) == 1);
  const report::CellListing cells =
      state.range(1) == 1 ? report::CellListing::differing : report::CellListing::none;
  const matching::TargetColumns columns;
  const std::vector<matching::Step> steps = aligned_steps(p, columns);
  const report::DetailLayout g = report::detail_layout(cols);
  std::vector<report::StepOutcome> outcomes;
  outcomes.reserve(steps.size());
  for (const auto& step : steps)
    outcomes.push_back(report::step_outcome(*p.ws1, *p.ws2, step, g, columns));
  long flagged = 0;
  for (auto _ : state) {
    const report::PairSummary s = report::summarize_pair(outcomes, *p.ws1, *p.ws2, steps, g, cells);
    flagged = s.flagged;
    benchmark::DoNotOptimize(s.differences.data());
  }
  state.counters["flagged"] = static_cast<double>(flagged);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(steps.size()));
}
BENCHMARK(BM_PairSummary)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
