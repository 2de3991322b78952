#pragma once

#include <filesystem>
#include <string>

#include "xlsx/model/workbook.h"

// Small input workbooks for the end-to-end tests, built with the workbook model and saved by the
// writer, so each test shows in code what its input holds.
namespace e2e {

// The accent colour that the fixtures' own theme uses instead of the standard one; a report that
// carries the input's theme holds it too.
inline constexpr const char* kFixtureAccent = "1A2B3C";

// Sheets "L" (2 columns) and "R" (3 columns):
//   L: code|name    k1|apple    k2|banana    k3|=cherry
//   R: code|name    k1|apple|new note    k3|=cherry    k4|date
// At the default threshold the alignment is: pair (1,1), pair (2,2), left-only 3, pair (4,3),
// right-only 4. L!B2 ("apple") has a theme-coloured font and fill and a border; the workbook has
// its own theme and indexed palette.
xlsx::Workbook steps_workbook();

// Sheet "W" with a value far right (column 5500), so that the report's three blocks pass column
// XFD, and a one-cell sheet "N".
xlsx::Workbook wide_workbook();

// Sheet "S" whose column A is styled down to the last row (a value only in A1), as real files
// with whole styled columns are, and a one-cell sheet "N".
xlsx::Workbook long_workbook();

// Writes `workbook` to `path` with the project's writer.
void save(const xlsx::Workbook& workbook, const std::filesystem::path& path);

}  // namespace e2e
