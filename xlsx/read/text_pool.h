#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "xlsx/model/text.h"

namespace xlsx {

// The texts that cells of one workbook hold in place of a shared string (inline strings, the
// cached texts of formulas), each kept once: a sheet's notes, names and codes repeat row after
// row, and every copy would otherwise hold a block of its own. The threads that read a
// workbook's sheets share one pool; it only lives while they read, the cells keep the texts.
class TextPool {
 public:
  // The texts one reading thread met lately, found again without the pool's locks and without
  // reaching into its large tables.
  class Recent {
   private:
    friend class TextPool;
    struct Entry {
      std::uint64_t hash = 0;
      Text text;
    };
    static constexpr int kBits = 11;
    std::array<Entry, std::size_t{1} << kBits> entries_;
  };

  // The pool's text equal to `text`, which becomes the pool's own when it is new.
  Text intern(std::string_view text, Recent& recent);

 private:
  Text intern(std::string_view text, std::uint64_t hash);

  // Open addressing over `texts`: a slot of `table` holds 32 bits of the text's hash (high half)
  // and its index + 1 (low half), 0 when free. The texts are spread over kShards shards by the
  // hash's top bits, each behind a lock of its own on a cache line of its own, so that the reading
  // threads seldom wait for each other.
  struct alignas(64) Shard {
    std::mutex mutex;
    std::vector<std::uint64_t> table = std::vector<std::uint64_t>(16, 0);
    std::vector<Text> texts;
  };
  static constexpr int kShardBits = 6;
  std::array<Shard, std::size_t{1} << kShardBits> shards_;
};

}  // namespace xlsx
