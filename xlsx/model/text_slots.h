#pragma once

#include <cstdint>
#include <vector>

namespace xlsx {

// The slots of an open-addressing table of texts, as the report's shared strings and the
// reader's pool of texts keep them: a slot holds 32 bits of the text's hash (high half) and the
// text's index + 1 (low half), 0 when free, and the table's size is a power of two.

// Doubles the table, each slot moving to the first free one from its hash on.
void double_text_slots(std::vector<std::uint64_t>& slots);

}  // namespace xlsx
