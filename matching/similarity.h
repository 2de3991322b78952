#pragma once

#include <string_view>

namespace matching {

// The similarity ratio of UTF-8 text `a` against `b` over code points (gestalt pattern matching
// with the popular-character rule for b of 200 or more characters): 2.0 * M / (m + n).
double similarity_ratio(std::string_view a, std::string_view b);

// similarity_ratio(a, b) >= threshold; false for a threshold that is not a number.
bool is_similar(std::string_view a, std::string_view b, double threshold);

}  // namespace matching
