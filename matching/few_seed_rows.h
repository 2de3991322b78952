#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "matching/gram_bound.h"
#include "matching/row_index.h"

namespace matching {

// Right rows in which few characters can start a matching block, indexed so that a search can
// pass by the rows that cannot reach the threshold.
//
// In a right text of 200 or more characters, a popular character never seeds a block. A left
// text that holds none of the right text's other characters (its seeds) therefore has one
// block with it, their common prefix, and the ratio is 2 * p / (m + n) for a prefix of p
// characters. Since n >= 200, reaching a threshold t takes p >= 100 * t, so both texts must
// begin with the same floor(100 * t) bytes. Right rows with at most kMostSeeds seeds are
// indexed by each seed and by a hash of that many leading bytes, and so are the left rows (by
// the indexed seeds they hold and by their beginning): a left anchor need only look at the
// right rows not indexed, at those sharing a seed with it and at those that begin as it does;
// an indexed right anchor only at the left rows holding one of its seeds or beginning as it
// does. Rows that pass this are still compared.
//
// For rows whose seeds lie at few positions, the index also keeps the characters around each
// of them, so that the runs through the seeds two rows share bound their matched characters
// (seed_runs_bound()) without decoding either row.
class FewSeedRows {
 public:
  // A right row with more seeds than this is always compared.
  static constexpr std::size_t kMostSeeds = 16;
  // A left row holding more indexed seeds than this is compared with every right row, and a
  // right row with more seeds than this with every left row: looking each seed up at every step
  // would cost more than it saves.
  static constexpr std::size_t kMostLookups = 8;
  // Where the seeds of a row lie is kept for rows with at most this many positions of them.
  static constexpr std::size_t kMostSeedPositions = 64;

  // REQUIRES: 0 < threshold < 1.
  FewSeedRows(const RowIndex& rows, double threshold);

  // The first right row at or after `from` that may be similar to left row `left`, or the
  // number of right rows.
  int next_right(int left, int from) const;
  // The first left row at or after `from` that may be similar to right row `right`, or the
  // number of left rows.
  int next_left(int right, int from) const;

  // True when where the seeds of left row `left` and right row `right` lie proves their ratio
  // below the threshold (seed_runs_bound()); false when it does not, or when the index does not
  // keep that for both rows.
  bool below_threshold(int left, int right) const;

 private:
  using Keyed = std::pair<std::uint64_t, int>;  // hash of the leading bytes, row

  // Rows grouped by a number (a seed or a row), ascending within a group.
  struct Groups {
    std::vector<std::int32_t> start;  // per group, into rows (size groups + 1)
    std::vector<std::int32_t> rows;
    // The first row at or after `from` in group `g`, or `none`.
    int next(std::size_t g, int from, int none) const;
  };

  // Where the seeds of rows lie, for the rows flagged known.
  struct SeedsOfRows {
    std::vector<SeededText> text;    // per row
    std::vector<std::size_t> first;  // per row, into at
    std::vector<std::uint8_t> known;
    std::vector<SeedAt> at;
    void reset(int rows);
    void add(int row, const std::vector<char32_t>& cps,
             const std::vector<std::uint32_t>& positions);
    void settle();  // points each text at its seeds, once all are added
  };

  static int next_keyed(const std::vector<Keyed>& keyed, std::uint64_t key, int from, int none);
  void index_right(const RowIndex& rows, std::vector<std::vector<std::int32_t>>& seed_rows);
  void index_left(const RowIndex& rows);

  double threshold_;
  std::size_t prefix_ = 0;  // leading bytes both texts must share; 0 filters nothing
  int rows_left_ = 0;
  int rows_right_ = 0;
  std::unordered_map<char32_t, std::int32_t> seed_id_;  // every seed of an indexed right row
  std::vector<int> unindexed_right_;                    // ascending
  std::vector<Keyed> indexed_right_;                    // sorted
  Groups right_by_seed_;                 // per seed id: the indexed right rows it seeds
  Groups seeds_of_right_;                // per right row: its seed ids (none for a row not indexed)
  Groups left_by_seed_;                  // per seed id: the left rows holding it
  Groups seeds_of_left_;                 // per left row: the seed ids it holds
  std::vector<Keyed> left_;              // sorted, rows at least prefix_ bytes long
  std::vector<std::uint64_t> key_left_;  // per left row
  std::vector<std::uint64_t> key_right_;    // per right row (used for indexed rows)
  std::vector<std::uint8_t> keyed_left_;    // per left row: an indexed right row begins alike
  std::vector<std::uint8_t> keyed_right_;   // per right row: a left row begins alike
  std::vector<std::uint8_t> every_right_;   // per left row: holds too many seeds to look up
  std::vector<std::uint8_t> indexed_flag_;  // per right row
  // Where the seeds of the indexed right rows lie, and where the left rows hold those seeds,
  // for rows with few of them.
  SeedsOfRows right_seeds_;
  SeedsOfRows left_seeds_;
};

}  // namespace matching
