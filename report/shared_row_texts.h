#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "xlsx/model/text.h"

namespace report {

// Finds, for the right sheet's row texts taken in order, a left text equal to each near its
// place, so that the rows two sheets have alike hold their row texts once while they are
// aligned and written. Equal rows mostly stand at one distance from each other, which changes by
// a few rows where rows were added or removed: each right text is compared with the left one at
// the distance the last equal pair had, then with those up to `reach` rows either side of it.
class NearbyEqualTexts {
 public:
  explicit NearbyEqualTexts(const std::vector<xlsx::Text>& left, int reach = 16)
      : left_(left), reach_(reach) {}

  // The left text equal to `text`, the right text at index `j`, or nullptr when none near it
  // is. Texts held in place are never looked for: they have no block to share.
  const xlsx::Text* find(std::size_t j, std::string_view text);

 private:
  bool equal_at(std::size_t j, long distance, std::string_view text) const;

  const std::vector<xlsx::Text>& left_;
  int reach_;
  long distance_ = 0;  // left index minus right index of the last equal pair
};

}  // namespace report
