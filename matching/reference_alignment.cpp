/*
 * Finds one alignment step by direct comparison, testing the anchor pair first and then widening
 * the search one row at a time. Each pair tried holds at least one anchor. Where the match lies
 * decides the step: at both anchors it is a pair, further off it releases one anchor alone.
 */
#include "matching/reference_alignment.h"

#include "matching/similarity.h"
#include "matching/text_form.h"

namespace matching {

SearchResult alg(const std::vector<std::string>& l1, const std::vector<std::string>& l2, int idx1,
                 int idx2, int max1, int max2, int flg, double threshold) {
  if (idx1 >= max1 && idx2 >= max2) return {-1, -1, flg};
  if (idx1 >= max1) return {-1, idx2, flg};
  if (idx2 >= max2) return {idx1, -1, flg};

  const int a = idx1;
  const int b = idx2;
  int i = a;
  int j = b;
  int ret1 = -1;
  int ret2 = -1;
  while (i < max1 && j < max2) {
    const int left = flg == 0 ? i : a;
    const int right = flg == 0 ? b : j;
    const std::string_view s1 = strip_trailing_whitespace(l1[static_cast<std::size_t>(left)]);
    const std::string_view s2 = strip_trailing_whitespace(l2[static_cast<std::size_t>(right)]);
    if (s1 == s2) {
      ret1 = left;
      ret2 = right;
      break;
    }
    // Once a candidate is held only an equal pair can change the outcome.
    if (ret1 == -1 && is_similar(s1, s2, threshold)) {
      ret1 = left;
      ret2 = right;
    }
    // Starting at (2, 5) with flag 0, the loop visits (2, 5), (2, 6), (3, 5), (2, 7).
    if (flg == 0) {
      ++j;
      flg = 1;
    } else {
      ++i;
      flg = 0;
    }
  }
  if (ret1 == a && ret2 == b) return {idx1, idx2, flg};
  if (ret1 == a) return {-1, idx2, flg};
  if (ret2 == b) return {idx1, -1, flg};
  if (idx1 >= idx2) return {idx1, -1, flg};
  return {-1, idx2, flg};
}

}  // namespace matching
