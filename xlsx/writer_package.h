#pragma once

#include "xlsx/workbook.h"
#include "xlsx/writer.h"
#include "xlsx/zip_writer.h"

namespace xlsx {

// Throws Error when the workbook cannot be written as it is: no worksheet, a cell, row, column,
// hyperlink or frozen pane beyond XFD1048576, a table whose ref is no range, a cell whose style
// the style table lacks. Runs before anything is written.
// Rows a sheet makes while it is written are checked as they come: a sheet that fails
// then leaves the package unfinished.
void check_writable(const Workbook& book);

// The checks of check_writable on one row of `ws`, for a workbook of `styles` styles.
void check_row_writable(const Worksheet& ws, const Row& row, std::size_t styles);

// Writes the whole package into `sink`: the plain list of parts, sheets streamed.
// REQUIRES: check_writable(book) passed.
void write_package(const Workbook& book, ZipSink& sink, const WriteProgress& progress);

}  // namespace xlsx
