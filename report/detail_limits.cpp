/*
 * Rejects a comparison whose detail sheet would outgrow a worksheet, taking the column geometry
 * from detail_layout so that the limits follow any change there. Width is tested before length, so
 * input that breaks both limits reports only its width.
 */
#include "report/detail_limits.h"

#include <string>

#include "report/detail_layout.h"
#include "report/report_error.h"
#include "xlsx/model/cell_ref.h"

namespace report {
namespace {

std::string sheets_of(std::string_view fname, std::string_view sname1, std::string_view sname2) {
  return std::string(fname) + ": sheets '" + std::string(sname1) + "' and '" + std::string(sname2) +
         "'";
}

// The widest blocks whose merged block and last gutter still end within the last column.
constexpr int widest_blocks() {
  // One column is taken to fit untested; each pass tests the next width. The last gutter is column
  // 3 * cmax + 17, so 5455 ends at 16382, while 5456 would need 16385.
  int cmax = 1;
  while (detail_layout(cmax + 1).eidx3 + 1 <= xlsx::kMaxColumns) ++cmax;
  return cmax;
}

}  // namespace

void check_detail_sheet_fits(long steps, int cmax, std::string_view fname, std::string_view sname1,
                             std::string_view sname2) {
  // constexpr makes the compiler run the search, so calls don't repeat the loop.
  constexpr int widest = widest_blocks();
  if (cmax > widest) {
    const int columns = detail_layout(cmax).eidx3 + 1;
    throw Error(sheets_of(fname, sname1, sname2) + ": " + std::to_string(cmax) +
                " columns make the report's detail sheet " + std::to_string(columns) +
                " columns wide, beyond the " + std::to_string(xlsx::kMaxColumns) +
                " (XFD) a sheet holds; at most " + std::to_string(widest) +
                " columns can be compared");
  }
  // Exactly kMaxRows still passes: 1048572 steps plus 4 heading rows.
  const long rows = first_detail_row - 1 + steps;
  if (rows > xlsx::kMaxRows) {
    throw Error(sheets_of(fname, sname1, sname2) + ": the report's detail sheet would need " +
                std::to_string(rows) + " rows or more (" + std::to_string(first_detail_row - 1) +
                " heading rows and one per compared row), beyond the " +
                std::to_string(xlsx::kMaxRows) + " a sheet holds; at most " +
                std::to_string(xlsx::kMaxRows - first_detail_row + 1) + " rows can be compared");
  }
}

}  // namespace report
