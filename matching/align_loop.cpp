/*
 * Builds the step list by calling alg() once per step, handing it the next unconsumed rows and the
 * flag the previous search returned.
 */
#include "matching/alignment.h"

namespace matching {

std::vector<Step> align(const std::vector<std::string>& l1, const std::vector<std::string>& l2,
                        double threshold, const AlignProgress& progress) {
  const int max1 = static_cast<int>(l1.size());
  const int max2 = static_cast<int>(l2.size());
  const long total = static_cast<long>(max1) + max2;
  std::vector<Step> steps;
  int i = 1;
  int j = 1;
  int flg = 0;
  for (;;) {
    const SearchResult r = alg(l1, l2, i - 1, j - 1, max1, max2, flg, threshold);
    flg = r.flg;
    if (r.idx1 == -1 && r.idx2 == -1) break;
    if (r.idx1 != -1 && r.idx2 != -1) {
      steps.push_back({StepKind::pair, i++, j++});
    } else if (r.idx1 != -1) {
      steps.push_back({StepKind::left_only, i++, 0});
    } else {
      steps.push_back({StepKind::right_only, 0, j++});
    }
    // Rows consumed on both sides: after one pair and one left_only, i = 3 and j = 2 give 3.
    if (progress && steps.size() % 1024 == 0) progress(i + j - 2, total);
  }
  // Also reached with two empty lists, which report 0 of 0.
  if (progress) progress(total, total);
  return steps;
}

}  // namespace matching
