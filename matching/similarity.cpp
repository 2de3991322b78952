/*
 * Decodes both UTF-8 texts and leaves the ratio to a RatioEngine made for that one call.
 */
#include "matching/similarity.h"

#include <cmath>
#include <vector>

#include "matching/ratio_engine.h"
#include "xlsx/model/utf8.h"

namespace matching {

double similarity_ratio(std::string_view a, std::string_view b) {
  if (a == b) return 1.0;  // every character matches
  const std::vector<char32_t> ca = xlsx::decode_utf8(a);
  const std::vector<char32_t> cb = xlsx::decode_utf8(b);
  RatioEngine engine;
  return engine.ratio(ca.data(), ca.size(), cb.data(), cb.size());
}

bool is_similar(std::string_view a, std::string_view b, double threshold) {
  // A comparison with NaN is false anyway; returning here spares computing the ratio.
  if (std::isnan(threshold)) return false;
  return similarity_ratio(a, b) >= threshold;
}

}  // namespace matching
