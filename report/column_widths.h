#pragma once

#include <optional>
#include <utility>

#include "xlsx/model/worksheet.h"

namespace report {

// The extent of a sheet: {max row, max column}.
std::pair<int, int> gmax(const xlsx::Worksheet& ws);

// The width most columns share, when its share of the max column reaches `threshold`; none when
// the sheet has no default column width.
std::optional<double> get_major_width(const xlsx::Worksheet& ws, double threshold = 0.5);

// Widths of detail columns col..col+cmax-1 from source columns 1..cmax of `sws`.
void cwdt(const xlsx::Worksheet& sws, xlsx::Worksheet& tws, int col, int cmax);

}  // namespace report
