/*
 * Spells out the limit, as whole GiB when it divides evenly, else in bytes.
 */
#include "xlsx/read/text_budget.h"

namespace xlsx {

std::string TextBudget::limit_text() const {
  constexpr std::uint64_t gib = 1ULL << 30;
  if (limit_ >= gib && limit_ % gib == 0) return std::to_string(limit_ / gib) + " GiB";
  return std::to_string(limit_) + " bytes";
}

}  // namespace xlsx
