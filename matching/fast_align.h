#pragma once

#include <functional>
#include <string>
#include <vector>

#include "matching/step.h"

namespace matching {

// Called now and then with the rows consumed so far and the total (ll1 + ll2).
using AlignProgress = std::function<void(long done, long total)>;

// The whole step sequence of the alignment loop, identical to calling alg() step by step from
// (0, 0) with flag 0, but fast.
std::vector<Step> align(const std::vector<std::string>& l1, const std::vector<std::string>& l2,
                        double threshold, const AlignProgress& progress = {});

}  // namespace matching
