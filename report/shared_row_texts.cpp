#include "report/shared_row_texts.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace report {

void share_equal_texts(const std::vector<xlsx::Text>& left, std::vector<xlsx::Text>& right,
                       int reach) {
  const auto n = static_cast<long>(left.size());
  long distance = 0;  // left index minus right index of the last equal pair
  for (std::size_t j = 0; j < right.size(); ++j) {
    xlsx::Text& text = right[j];
    if (text.storage() == nullptr) continue;  // held in place: nothing to share
    const auto equal_at = [&](long d) {
      const long i = static_cast<long>(j) + d;
      if (i < 0 || i >= n) return false;
      const xlsx::Text& other = left[static_cast<std::size_t>(i)];
      if (other.size() != text.size()) return false;
      // Rows of one layout often differ only in their last cells: their ends first, so a row
      // with no equal one near it costs a few bytes a candidate, not its common beginning.
      const std::size_t size = text.size();
      const std::size_t tail = std::min<std::size_t>(size, 8);
      return std::memcmp(other.data() + size - tail, text.data() + size - tail, tail) == 0 &&
             other.view() == text.view();
    };
    bool found = equal_at(distance);
    for (long step = 1; !found && step <= reach; ++step) {
      if (equal_at(distance + step)) {
        distance += step;
        found = true;
      } else if (equal_at(distance - step)) {
        distance -= step;
        found = true;
      }
    }
    if (!found) continue;
    const xlsx::Text& other = left[static_cast<std::size_t>(static_cast<long>(j) + distance)];
    if (other.storage() != text.storage()) text = other;
  }
}

}  // namespace report
