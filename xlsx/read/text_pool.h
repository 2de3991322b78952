#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "xlsx/model/text.h"
#include "xlsx/model/text_slots.h"

namespace xlsx {

// The texts that cells of one workbook hold in place of a shared string (inline strings, the
// cached texts of formulas), each kept once: a sheet's notes, names and codes repeat row after
// row, and every copy would otherwise hold a block of its own. The threads that read a
// workbook's sheets share one pool; it only lives while they read, the cells keep the texts.
class TextPool {
 public:
  // The texts one reading thread met again lately, found once more without the pool's locks and
  // without reaching into its large tables.
  class Recent {
   private:
    friend class TextPool;
    struct Entry {
      std::uint64_t hash = 0;
      Text text;
    };
    static constexpr int kBits = 11;
    std::array<Entry, std::size_t{1} << kBits> entries_;
    // The texts this thread looked for, and found here or in the pool, since it last told the
    // pool.
    std::uint32_t looked_for_ = 0, found_ = 0;
  };

  // The pool's text equal to `text`, which becomes the pool's own when it is new. Once the
  // reading threads have looked for kTrial texts and found fewer than one in kFewFound, the
  // texts are unlike one another (codes, ids, free text): the pool takes no new ones, and a
  // text it does not hold is a text of its own.
  Text intern(std::string_view text, Recent& recent);

  static constexpr std::uint64_t kTrial = std::uint64_t{1} << 16;
  static constexpr std::uint64_t kFewFound = 16;

 private:
  // The same, by the text's hash; `met` tells whether the pool held the text already.
  Text intern(std::string_view text, std::uint64_t hash, bool& met);
  // Adds what `recent` counted to the pool's counts, and closes the pool when they say so.
  void tell(Recent& recent);

  std::atomic<std::uint64_t> looked_for_{0}, found_{0};
  std::atomic<bool> closed_{false};

  // The texts' slots (TextSlots) spread over the shards by the hash's top bits, each shard
  // behind a lock of its own on a cache line of its own, so that the reading threads seldom wait
  // for each other.
  struct alignas(64) Shard {
    std::mutex mutex;
    TextSlots table;
    std::vector<Text> texts;
  };
  static constexpr int kShardBits = 10;
  std::array<Shard, std::size_t{1} << kShardBits> shards_;
};

}  // namespace xlsx
