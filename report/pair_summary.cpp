/*
 * Turns the outcomes of a compared sheet pair into counts and a list of flagged steps. One serial
 * pass over the steps counts each kind and records the flagged ones; only then, if asked, are
 * their cells compared again from the source sheets. The flag comes from the outcome and not from
 * the cells, so an unflagged pair may still hold values that differ, such as 5 against "5".
 */
#include "report/pair_summary.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <thread>
#include <vector>

#include "matching/text_form.h"
#include "matching/value_compare.h"
#include "xlsx/model/cell_ref.h"
#include "xlsx/model/parallel_parts.h"

namespace report {
namespace {

// Below this many flagged steps a thread listing their cells costs more than it saves.
constexpr std::size_t kStepsPerThread = 256;

// The whole text must parse: "0.67" gives 0.67, while an empty text or one with trailing
// characters gives no number.
std::optional<double> number_of(const xlsx::Text* text) {
  if (text == nullptr) return std::nullopt;
  double x = 0;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, x);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return x;
}

std::optional<xlsx::Text> text_or_none(const xlsx::CellValue& v) {
  if (!xlsx::has_value(v)) return std::nullopt;
  if (const auto* text = xlsx::get_if<xlsx::Text>(&v)) return *text;
  return xlsx::Text(matching::text_form(v));
}

}  // namespace

std::vector<CellDifference> differing_cells(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                                            const matching::Step& step, int cmax,
                                            const matching::CompareOptions& options) {
  // A one-sided step has row 0 on its missing side, so that side reads as `absent` and its sheet
  // is not asked for the row.
  const bool has_left = step.kind != matching::StepKind::right_only;
  const bool has_right = step.kind != matching::StepKind::left_only;
  static const xlsx::CellValue absent{};
  std::vector<CellDifference> cells;
  for (int c = 1; c <= cmax; ++c) {
    if (!options.compares(c)) continue;
    const xlsx::CellValue& left = has_left ? ws1.value(step.left_row, c) : absent;
    const xlsx::CellValue& right = has_right ? ws2.value(step.right_row, c) : absent;
    if (matching::same_value(left, right, options)) continue;
    cells.push_back({xlsx::column_letters(c), text_or_none(left), text_or_none(right)});
  }
  return cells;
}

PairSummary summarize_pair(const std::vector<StepOutcome>& outcomes, const xlsx::Worksheet& ws1,
                           const xlsx::Worksheet& ws2, const std::vector<matching::Step>& steps,
                           const DetailLayout& g, CellListing cells,
                           const matching::CompareOptions& options) {
  PairSummary s;
  s.steps = static_cast<long>(steps.size());
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const matching::Step& step = steps[k];
    // `outcomes` runs parallel to `steps` and must hold at least as many entries.
    const bool x = outcomes[k].x;
    if (step.moved) ++s.moved;
    switch (step.kind) {
      case matching::StepKind::pair:
        ++(x ? s.changed : s.equal);
        break;
      case matching::StepKind::left_only:
        ++s.left_only;
        break;
      case matching::StepKind::right_only:
        ++s.right_only;
        break;
    }
    if (!x) continue;
    ++s.flagged;
    FlaggedStep& d = s.differences.emplace_back();
    // Stored 1-based; the cell listing below subtracts 1 to find the step again.
    d.step = static_cast<int>(k) + 1;
    d.kind = step.kind;
    d.left_row = step.left_row;
    d.right_row = step.right_row;
    d.moved = step.moved;
    d.ratio = number_of(outcomes[k].ratio ? &*outcomes[k].ratio : nullptr);
  }
  if (cells == CellListing::differing) {
    // Many flagged steps list their cells on several threads, each step's list its own.
    const std::size_t n = s.differences.size();
    // With eight hardware threads, 511 flagged steps stay on one thread, and 600 give 600 / 256 =
    // 2 parts, 0 to 299 and 300 to 599.
    const std::size_t threads =
        n < 2 * kStepsPerThread
            ? 1
            : std::min<std::size_t>({n / kStepsPerThread, 8, std::thread::hardware_concurrency()});
    // The parts do not overlap and `differences` no longer grows, so each thread writes only to
    // its own elements without a lock.
    auto list = [&](std::size_t part) {
      for (std::size_t k = n * part / threads; k < n * (part + 1) / threads; ++k) {
        FlaggedStep& d = s.differences[k];
        d.cells =
            differing_cells(ws1, ws2, steps[static_cast<std::size_t>(d.step - 1)], g.cmax, options);
      }
    };
    xlsx::for_each_part(threads, list);
  }
  return s;
}

}  // namespace report
