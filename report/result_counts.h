#pragma once

#include <cstdint>

#include "xlsx/model/worksheet.h"

namespace report {

// What the summary's result formulas compute over a detail sheet, counted from the sheet as
// built, so that the report can carry the results for viewers that do not calculate.
struct ResultCounts {
  std::int64_t flagged = 0;   // cells of column F holding the text "x": COUNTIF(F:F, "x")
  std::int64_t checked1 = 0;  // flagged rows whose column D holds a value other than ""
  std::int64_t checked2 = 0;  // flagged rows whose column E holds a value other than ""
};

// Compares texts as the applications' "=" and COUNTIF do: "X" counts as "x".
ResultCounts count_results(const xlsx::Worksheet& detail);

// The same for a new detail sheet of `flagged` flagged rows, whose check columns are still empty,
// without reading the sheet (its rows may not exist yet).
inline ResultCounts new_sheet_results(std::int64_t flagged) { return {flagged, 0, 0}; }

}  // namespace report
