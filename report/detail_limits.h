#pragma once

#include <string_view>

namespace report {

// The detail sheet's size against a worksheet's limits (1 048 576 rows, 16 384 columns), checked
// before any detail row is built, so that sheets too long or too wide fail at once instead of
// after the whole comparison.
//
// Columns: blocks `cmax` wide. Rows: `steps` alignment steps below the four heading rows; before
// the alignment has run, the longer sheet's row count is a lower bound of the steps. Throws Error
// naming `fname`, both sheets and the limit.
void check_detail_sheet_fits(long steps, int cmax, std::string_view fname, std::string_view sname1,
                             std::string_view sname2);

}  // namespace report
