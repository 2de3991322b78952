#pragma once

#include <string>
#include <string_view>

namespace xlsx {

// The text of a shared formula as a cell `rows` below and `cols` right of the formula's first
// cell shows it: every relative reference moves by that much, an absolute part ($B, $2) stays,
// and texts in quotes, sheet names in quotes and function names are left alone. A reference
// that would move off the sheet reads "#REF!", as the applications show it.
std::string shift_formula(std::string_view formula, int rows, int cols);

}  // namespace xlsx
