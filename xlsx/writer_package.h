#pragma once

#include "xlsx/workbook.h"
#include "xlsx/writer.h"
#include "xlsx/zip_writer.h"

namespace xlsx {

// Throws Error when the workbook cannot be written as it is: no worksheet, a cell, row, column,
// hyperlink or frozen pane beyond XFD1048576, a table whose ref is no range, a cell whose style
// the style table lacks. Runs before anything is written.
void check_writable(const Workbook& book);

// Writes the whole package into `sink`: the plain list of parts, sheets streamed.
// REQUIRES: check_writable(book) passed.
void write_package(const Workbook& book, ZipSink& sink, const WriteProgress& progress);

}  // namespace xlsx
