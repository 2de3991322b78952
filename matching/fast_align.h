#pragma once

#include <functional>
#include <string>
#include <vector>

#include "matching/step.h"
#include "xlsx/model/text.h"

namespace matching {

// Called now and then with the work done so far and the whole work as it is then foreseen, in
// pairs visited by the searches: a search that finds its pair at once costs 1, one that visits
// every candidate costs as many as there are. The foreseen whole grows with each search that
// visits many candidates (sheets with no similar rows cost rows x candidates), so done / total
// advances with the time spent, not with the rows consumed. The last call has done == total.
using AlignProgress = std::function<void(double done, double total)>;

// The whole step sequence of the alignment loop, identical to calling alg() step by step from
// (0, 0) with flag 0, but fast.
std::vector<Step> align(const std::vector<std::string>& l1, const std::vector<std::string>& l2,
                        double threshold, const AlignProgress& progress = {});
std::vector<Step> align(const std::vector<xlsx::Text>& l1, const std::vector<xlsx::Text>& l2,
                        double threshold, const AlignProgress& progress = {});

}  // namespace matching
