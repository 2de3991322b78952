#pragma once

#include <string>
#include <vector>

#include "matching/step.h"

namespace matching {

// align(), also appending to `flags` (when not null) the flag that each search returned, the
// final end search included: the whole hand-over, for checking against alg() step by step.
std::vector<Step> align_with_flags(const std::vector<std::string>& l1,
                                   const std::vector<std::string>& l2, double threshold,
                                   const AlignProgress& progress, std::vector<int>* flags);

}  // namespace matching
