#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace xlsx {

// An open-addressing table from texts to the indexes they are kept under elsewhere, as the
// report's shared strings and the reader's pool of texts use it: a slot holds 32 bits of the
// text's hash (high half) and the text's index + 1 (low half), 0 when free. A new text costs one
// probe into a flat table, and texts are compared only on a hash match; the table fills to three
// quarters before it doubles.
class TextSlots {
 public:
  // The 32 bits of a text's std::hash that the slots keep.
  static std::uint32_t hash_of(std::size_t full) {
    return static_cast<std::uint32_t>(full ^ (full >> 32));
  }

  // The index of the text equal to `text` (whose hash_of is `hash`), `held(index)` giving the
  // text kept under an index; where none is, `text` takes index `next`, and `added` is set.
  template <class Held>
  std::uint32_t find_or_add(std::string_view text, std::uint32_t hash, std::uint32_t next,
                            const Held& held, bool& added) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t pos = hash & mask;; pos = (pos + 1) & mask) {
      const std::uint64_t slot = slots_[pos];
      if (slot == 0) {
        slots_[pos] = (std::uint64_t{hash} << 32) | (std::uint64_t{next} + 1);
        if (++filled_ * 4 > slots_.size() * 3) grow();
        added = true;
        return next;
      }
      if ((slot >> 32) == hash) {
        const auto index = static_cast<std::uint32_t>(slot) - 1;
        if (held(index) == text) return index;
      }
    }
  }

 private:
  // Doubles the table, each slot moving to the first free one from its hash on.
  void grow();

  std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(16, 0);
  std::size_t filled_ = 0;
};

}  // namespace xlsx
