/*
 * Builds and frees the storage of a Text: short ones are packed into the word itself, longer ones
 * go to a block freed by whichever owner drops the last reference.
 */
#include "xlsx/model/text.h"

#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

namespace xlsx {

Text::Text(std::string_view text) {
  const std::size_t n = text.size();
  if (n <= inline_capacity) {
    // For "ab" the low byte becomes 2 * 2 + 1 = 5, and the two characters follow it.
    std::uint64_t bits = (std::uint64_t{n} << 1) | 1;
    unsigned char bytes[8] = {};
    std::memcpy(bytes, &bits, sizeof bits);
    if (n > 0) std::memcpy(bytes + 1, text.data(), n);
    std::memcpy(&bits_, bytes, sizeof bits_);
    return;
  }
  if (n > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("a text of " + std::to_string(n) + " bytes is longer than 4 GiB");
  }
  // Header and bytes share one allocation, whose alignment leaves the pointer's low bit 0, the
  // mark of a heap text.
  void* memory = ::operator new(sizeof(Block) + n);
  Block* b = ::new (memory) Block{{1}, static_cast<std::uint32_t>(n)};
  std::memcpy(reinterpret_cast<char*>(b + 1), text.data(), n);
  bits_ = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(b));
}

void Text::release() noexcept {
  if (is_inline()) return;
  Block* b = block();
  // The last owner need not make other threads see its decrement: nobody else holds the block.
  if (b->refs.load(std::memory_order_acquire) == 1 ||
      b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    b->~Block();
    ::operator delete(b);
  }
}

std::ostream& operator<<(std::ostream& out, const Text& text) { return out << text.view(); }

}  // namespace xlsx
