#pragma once

#include <cstddef>
#include <variant>
#include <vector>

#include "matching/step.h"
#include "xlsx/model/worksheet.h"

namespace report {

// Whether any pair of `steps` moved: the right rows are then read out of their order.
inline bool any_moved(const std::vector<matching::Step>& steps) {
  for (const matching::Step& step : steps) {
    if (step.moved) return true;
  }
  return false;
}

// A pass over the steps that reads a sheet's rows out of order (the right rows of a keyed
// comparison of a re-sorted sheet) misses the cache at every level: the row's entry, its cells,
// the text blocks its cells point to. Each level's address is known only once the level above it
// has been read, so the rows of the steps ahead are asked for one level at a time: the entry
// `3 * distance` steps ahead, the cells `2 * distance` ahead (their entry is in the cache by
// then), the texts `distance` ahead.
class RowPrefetch {
 public:
  static constexpr std::size_t distance = 8;

  // Rows of `ws` that `row_of(step)` names (0 for none), over `steps`.
  RowPrefetch(const xlsx::Worksheet& ws, const std::vector<matching::Step>& steps,
              int matching::Step::*row_of)
      : ws_(ws), steps_(steps), row_of_(row_of) {}

  // Called before step `k` is read: fetches what the steps ahead of it need next. Every member is
  // inlined where it is called: GCC takes a function that only prefetches for one without
  // effects, and drops the calls to it.
  [[gnu::always_inline]] void before(std::size_t k) const {
    entry(k + 3 * distance);
    cells(k + 2 * distance);
    texts(k + distance);
  }
  // Called once before step `k`, the first of a pass: fetches what before() would have fetched
  // for the steps right after it.
  [[gnu::always_inline]] void start(std::size_t k) const {
    for (std::size_t j = k; j < k + 3 * distance; ++j) entry(j);
    for (std::size_t j = k; j < k + 2 * distance; ++j) cells(j);
    for (std::size_t j = k; j < k + distance; ++j) texts(j);
  }

 private:
  [[gnu::always_inline]] int row(std::size_t k) const {
    return k < steps_.size() ? steps_[k].*row_of_ : 0;
  }
  [[gnu::always_inline]] const xlsx::Row* stored_row(std::size_t k) const {
    const int r = row(k);
    const std::vector<xlsx::Row>& rows = ws_.rows();
    if (r < 1 || static_cast<std::size_t>(r) > rows.size()) return nullptr;
    const xlsx::Row* found = &rows[static_cast<std::size_t>(r) - 1];
    return found->index == r ? found : nullptr;  // rows not dense: left to the cache
  }
  [[gnu::always_inline]] void entry(std::size_t k) const {
    const int r = row(k);
    if (r >= 1 && static_cast<std::size_t>(r) <= ws_.rows().size()) {
      __builtin_prefetch(&ws_.rows()[static_cast<std::size_t>(r) - 1]);
    }
  }
  [[gnu::always_inline]] void cells(std::size_t k) const {
    const xlsx::Row* r = stored_row(k);
    if (r == nullptr) return;
    const char* p = reinterpret_cast<const char*>(r->cells.data());
    const char* end = p + r->cells.size() * sizeof(xlsx::Cell);
    for (; p < end; p += line) __builtin_prefetch(p);
  }
  [[gnu::always_inline]] void texts(std::size_t k) const {
    const xlsx::Row* r = stored_row(k);
    if (r == nullptr) return;
    for (const xlsx::Cell& cell : r->cells) {
      if (const auto* text = xlsx::get_if<xlsx::Text>(&cell.value)) {
        if (const void* block = text->storage()) __builtin_prefetch(block);
      }
    }
  }

  static constexpr std::ptrdiff_t line = 64;
  const xlsx::Worksheet& ws_;
  const std::vector<matching::Step>& steps_;
  int matching::Step::*row_of_;
};

}  // namespace report
