#include "report/shared_row_texts.h"

#include <algorithm>
#include <cstring>

namespace report {

bool NearbyEqualTexts::equal_at(std::size_t j, long distance, std::string_view text) const {
  const long i = static_cast<long>(j) + distance;
  if (i < 0 || i >= static_cast<long>(left_.size())) return false;
  const xlsx::Text& other = left_[static_cast<std::size_t>(i)];
  if (other.size() != text.size()) return false;
  // Rows of one layout often differ only in their last cells: their ends first, so a row with
  // no equal one near it costs a few bytes a candidate, not its common beginning.
  const std::size_t size = text.size();
  const std::size_t tail = std::min<std::size_t>(size, 8);
  return std::memcmp(other.data() + size - tail, text.data() + size - tail, tail) == 0 &&
         other.view() == text;
}

const xlsx::Text* NearbyEqualTexts::find(std::size_t j, std::string_view text) {
  if (text.size() <= xlsx::Text::inline_capacity) return nullptr;
  bool found = equal_at(j, distance_, text);
  for (long step = 1; !found && step <= reach_; ++step) {
    if (equal_at(j, distance_ + step, text)) {
      distance_ += step;
      found = true;
    } else if (equal_at(j, distance_ - step, text)) {
      distance_ -= step;
      found = true;
    }
  }
  if (!found) return nullptr;
  return &left_[static_cast<std::size_t>(static_cast<long>(j) + distance_)];
}

}  // namespace report
