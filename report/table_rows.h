#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "matching/compare_options.h"
#include "report/report_error.h"
#include "xlsx/model/worksheet.h"

namespace report {

// A key column that one of the compared sheets does not reach. The message names both sheets,
// the column and the sheets' widths.
class KeyColumnError : public Error {
 public:
  using Error::Error;
};

// Throws KeyColumnError when a key column of `options` lies beyond the last column of sheet
// `sname1` (`cmax1` columns wide) or `sname2` (`cmax2`).
void check_key_columns(const matching::CompareOptions& options, std::string_view sname1, int cmax1,
                       std::string_view sname2, int cmax2);

// The column names of two tables with `header_rows` header rows: per column (letters, in column
// order), the text of the last header row, the left sheet's, else the right sheet's where the
// left cell is empty. Columns without a name are left out; none without header rows.
std::vector<std::pair<std::string, std::string>> column_names(const xlsx::Worksheet& ws1,
                                                              const xlsx::Worksheet& ws2,
                                                              int header_rows, int cmax);

}  // namespace report
