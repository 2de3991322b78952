#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "matching/row_index.h"

namespace matching {

// Right rows that start no matching block, indexed so that a search can pass them by.
//
// In a right text of 200 or more characters whose every character is popular, no character can
// seed a block: against any left text the one block is their common prefix, and the ratio is
// 2 * p / (m + n) for a prefix of p characters. Since n >= 200, reaching a threshold t takes
// p >= 100 * t, so both texts must begin with the same floor(100 * t) bytes. Such rows are
// indexed by a hash of that many leading bytes, and so are the left rows: a left anchor need only
// look at right rows with seeds and at seedless ones that begin as it does, and a seedless right
// anchor only at left rows that begin as it does. Rows that pass this are still compared in full.
class SeedlessRows {
 public:
  // REQUIRES: 0 < threshold < 1.
  SeedlessRows(const RowIndex& rows, double threshold);

  // The first right row at or after `from` that may be similar to left row `left`, or the
  // number of right rows.
  int next_right(int left, int from) const;
  // The first left row at or after `from` that may be similar to right row `right`, or the
  // number of left rows.
  int next_left(int right, int from) const;

 private:
  using Keyed = std::pair<std::uint64_t, int>;  // hash of the leading bytes, row

  static int next_keyed(const std::vector<Keyed>& keyed, std::uint64_t key, int from, int none);

  std::size_t prefix_ = 0;  // leading bytes both texts must share; 0 filters nothing
  int rows_left_ = 0;
  int rows_right_ = 0;
  std::vector<int> seeded_right_;            // ascending
  std::vector<Keyed> seedless_right_;        // sorted
  std::vector<Keyed> left_;                  // sorted, rows at least prefix_ bytes long
  std::vector<std::uint64_t> key_left_;      // per left row
  std::vector<std::uint64_t> key_right_;     // per right row (used for seedless rows)
  std::vector<std::uint8_t> long_left_;      // per left row: at least prefix_ bytes
  std::vector<std::uint8_t> seedless_flag_;  // per right row
};

}  // namespace matching
