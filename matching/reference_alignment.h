#pragma once

#include <string>
#include <vector>

#include "matching/step.h"

namespace matching {

// One search over the row-text lists from the 0-based positions idx1 and idx2, exactly by the
// visiting order and decisions of the alignment. This is the reference alignment, one search
// at a time: runs use align() (fast_align.h), which the tests and benchmarks hold against it.
SearchResult alg(const std::vector<std::string>& l1, const std::vector<std::string>& l2, int idx1,
                 int idx2, int max1, int max2, int flg, double threshold);

}  // namespace matching
