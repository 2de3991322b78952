#pragma once

#include <cstddef>

#include "xlsx/model/workbook.h"

namespace xlsx {

// Throws Error when the workbook cannot be written as it is: no worksheet, a cell, row, column,
// hyperlink or frozen pane beyond XFD1048576, a table whose ref is no range, a cell whose style
// the style table lacks. Runs before anything is written.
// Rows a sheet makes while it is written are checked as they come: a sheet that fails
// then leaves the package unfinished.
void check_writable(const Workbook& book);

// The checks of check_writable on one row of `ws`, for a workbook of `styles` styles.
void check_row_writable(const Worksheet& ws, const Row& row, std::size_t styles);

}  // namespace xlsx
