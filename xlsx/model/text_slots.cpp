/*
 * Doubles the probing table by placing every occupied slot anew from its stored hash half, without
 * reading any text.
 */
#include "xlsx/model/text_slots.h"

namespace xlsx {

void TextSlots::grow() {
  std::vector<std::uint64_t> wider(slots_.size() * 2, 0);
  const std::size_t mask = wider.size() - 1;
  for (const std::uint64_t slot : slots_) {
    if (slot == 0) continue;
    std::size_t pos = (slot >> 32) & mask;
    while (wider[pos] != 0) pos = (pos + 1) & mask;
    wider[pos] = slot;
  }
  slots_.swap(wider);
}

}  // namespace xlsx
