#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "matching/gram_bound.h"

namespace matching {

// The bytes a RowIndex holds decoded texts in (see there).
struct DecodingBudgets {
  std::size_t pooled = std::size_t{1} << 30;
  std::size_t owned = std::size_t{64} << 20;
};

// What the alignment needs to know about the row texts of both sheets, taken once: the texts
// without trailing white space, an id per distinct text (equal texts share it) and the positions
// of each id on each side. The code points of a text (as read, sorted, and counted in buckets)
// are decoded the first time a comparison needs them, once per distinct text and side, however
// many rows repeat it.
//
// Decoding takes about nine bytes per character, nine times the text itself. Texts shorter than
// kOwnedFrom characters stay decoded in pools shared by all of them, up to kPooledBudget bytes. A
// longer text, and any text once the pools are full, is decoded into storage of its own, and
// those together are held to kOwnedBudget bytes: past it, a text not used since the last round
// of the queue is dropped (second chance), and decoded again when a comparison needs it. So a
// sheet of rows repeating a long text, or of many long texts, costs a bounded amount beyond the
// texts.
class RowIndex {
 public:
  static constexpr int kLeft = 0;
  static constexpr int kRight = 1;
  static constexpr std::size_t kBuckets = 128;
  static constexpr std::size_t kOwnedFrom = std::size_t{1} << 16;
  static constexpr std::size_t kOwnedBudget = DecodingBudgets{}.owned;
  static constexpr std::size_t kPooledBudget = DecodingBudgets{}.pooled;
  using Budgets = DecodingBudgets;

  // The row texts of each side, row r at r - 1; they must outlive the index.
  RowIndex(std::vector<std::string_view> l1, std::vector<std::string_view> l2,
           Budgets budgets = {});

  int size(int side) const { return static_cast<int>(sides_[side].id.size()); }
  // A row's text without its trailing white space.
  std::string_view text(int side, int row) const { return sides_[side].text[idx(row)]; }
  std::int32_t id(int side, int row) const { return sides_[side].id[idx(row)]; }
  // The number of distinct texts of both sides together; ids run from 0 to this.
  std::int32_t ids() const { return ids_; }

  // The first position at or after `from` on `side` whose text has id `id`, or -1.
  int next_equal(int side, std::int32_t id, int from) const;

  // A row's decoded text. `histogram` counts the code points hashed into kBuckets buckets, or
  // is nullptr when a bucket would pass 255; summing the smaller count of each bucket over two
  // rows bounds the number of characters they share from above. `seeds` (ascending, distinct)
  // are the characters that can start a matching block: every character of a left row, and the
  // characters of a right row that are not popular in it. A left and a right row without a seed
  // in common match no character at all, and a right row without seeds matches no left row.
  // `grams` is the q-gram signature of a row of kSignedFrom or more characters (nullptr for a
  // shorter one) and `seed_positions` the number of positions of a right row whose character is
  // a seed: with them gram_bound.h bounds the matched characters of a pair of long rows.
  struct Decoded {
    const char32_t* cps;
    const char32_t* sorted;
    std::size_t length;
    const std::uint8_t* histogram;
    const char32_t* seeds;
    std::size_t seed_count;
    const GramSignature* grams;
    std::size_t seed_positions;
  };
  static constexpr std::size_t kSignedFrom = 100;
  // Left row `left` and right row `right` decoded. The pointers stay valid until the next call.
  std::pair<Decoded, Decoded> decoded_pair(int left, int right);

  // The bytes held now by texts decoded into storage of their own.
  std::size_t owned_bytes() const { return owned_bytes_; }

 private:
  struct Side {
    std::vector<std::string_view> text;
    std::vector<std::int32_t> id;
    std::vector<std::int32_t> occ_start;  // per id, into occ (size ids + 1)
    std::vector<std::int32_t> occ;        // positions grouped by id, ascending within a group
    // Per id: its entry in pooled_ (>= 0), in owned_ (-2 - entry), or -1 until decoded.
    std::vector<std::int32_t> slot;
  };
  // Hands out pieces of large chunks that never move.
  template <class T>
  class Pieces {
   public:
    T* take(std::size_t n) {
      if (chunks_.empty() || used_ + n > capacity_) {
        capacity_ = std::max<std::size_t>(n, 1 << 16);
        chunks_.push_back(std::make_unique_for_overwrite<T[]>(capacity_));
        used_ = 0;
      }
      T* piece = chunks_.back().get() + used_;
      used_ += n;
      return piece;
    }

   private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
  };
  // A long text decoded into storage of its own.
  struct Owned {
    Decoded decoded{};
    std::unique_ptr<char32_t[]> code_points;
    std::unique_ptr<std::uint8_t[]> histogram;
    std::unique_ptr<GramSignature> grams;
    std::size_t bytes = 0;
    bool used = false;  // since it last came round the queue
    int side = 0;
    std::int32_t id = -1;  // -1 for a free entry
  };
  static std::size_t idx(int row) { return static_cast<std::size_t>(row); }

  // The text of id `id` on `side` decoded; an owned text other than `keep` may be dropped.
  Decoded decoded(int side, std::int32_t id, std::int32_t keep);
  Decoded decode_owned(int side, std::int32_t id, std::int32_t keep);  // from scratch_
  void drop_owned_until(std::size_t room, std::int32_t keep);

  Side sides_[2];
  Budgets budgets_;
  std::int32_t ids_ = 0;
  std::vector<Decoded> pooled_;
  Pieces<char32_t> code_points_;
  Pieces<std::uint8_t> histograms_;
  std::deque<GramSignature> signatures_;
  std::vector<Owned> owned_;
  std::deque<std::int32_t> owned_queue_;  // live entries of owned_, oldest first
  std::vector<std::int32_t> owned_free_;  // entries of owned_ to reuse
  std::size_t owned_bytes_ = 0;
  std::size_t pooled_bytes_ = 0;
  std::vector<char32_t> scratch_;
};

}  // namespace matching
