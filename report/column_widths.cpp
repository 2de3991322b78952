#include <optional>
#include <utility>
#include <vector>

#include "report/column_widths.h"

namespace report {

std::pair<int, int> gmax(const xlsx::Worksheet& ws) { return {ws.max_row(), ws.max_col()}; }

std::optional<double> get_major_width(const xlsx::Worksheet& ws, double threshold) {
  if (!ws.default_column_width()) return std::nullopt;
  // Widths in order of first appearance with their counts; a sheet has few distinct widths.
  std::vector<std::pair<double, int>> counts;
  for (const auto& [col, dim] : ws.columns()) {
    if (col < 1 || col > ws.max_col() || !dim.width) continue;
    auto it = counts.begin();
    while (it != counts.end() && it->first != *dim.width) ++it;
    if (it == counts.end()) {
      counts.emplace_back(*dim.width, 1);
    } else {
      ++it->second;
    }
  }
  if (counts.empty()) return std::nullopt;
  auto best = counts.begin();
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (it->second > best->second) best = it;  // ties keep the width met first
  }
  if (static_cast<double>(best->second) / ws.max_col() >= threshold) return best->first;
  return std::nullopt;
}

void cwdt(const xlsx::Worksheet& sws, xlsx::Worksheet& tws, int col, int cmax) {
  const std::optional<double> major = get_major_width(sws);
  const std::optional<double> fallback = sws.default_column_width();
  for (int c = 1; c <= cmax; ++c) {
    const std::optional<double> width = sws.column_width(c);
    std::optional<double> chosen = width;
    if (!width || (major && *width == *major)) chosen = fallback;
    // A column with no width of its own in a sheet without a default keeps the writer's default.
    if (chosen) tws.set_column_width(col + c - 1, *chosen);
  }
}

}  // namespace report
