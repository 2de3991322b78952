#include "xlsx/model/text_slots.h"

namespace xlsx {

void double_text_slots(std::vector<std::uint64_t>& slots) {
  std::vector<std::uint64_t> wider(slots.size() * 2, 0);
  const std::size_t mask = wider.size() - 1;
  for (const std::uint64_t slot : slots) {
    if (slot == 0) continue;
    std::size_t pos = (slot >> 32) & mask;
    while (wider[pos] != 0) pos = (pos + 1) & mask;
    wider[pos] = slot;
  }
  slots.swap(wider);
}

}  // namespace xlsx
