#pragma once

#include <string>
#include <vector>

#include "matching/compare_options.h"
#include "report/detail_layout.h"
#include "xlsx/model/worksheet.h"

namespace report {

// The conditional formats that fill the differing cells of the left and the right block of
// detail rows 5 to `last_row`, each cell compared with its counterpart in the other block. The
// plain run's two "not equal" rules, unless `options` change what counts as a difference: then
// one pair of rules for each run of compared columns, expression rules where equality is
// loosened, that fill exactly the cells the merged block marks (every cell of a one-sided row).
std::vector<xlsx::ConditionalFormat> difference_formats(const DetailLayout& g, int last_row,
                                                        const matching::CompareOptions& options);

// The expression that is true where cell `own` differs from cell `other` under `options`, in
// the detail row whose source row numbers stand in `left_row` and `right_row` (references as
// written relative to the first cell of the range, "O5", "$N5").
std::string differs_expression(const std::string& own, const std::string& other,
                               const std::string& left_row, const std::string& right_row,
                               const matching::CompareOptions& options);

}  // namespace report
