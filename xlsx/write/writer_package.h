#pragma once

#include "xlsx/model/workbook.h"
#include "xlsx/write/write_progress.h"
#include "xlsx/write/zip_writer.h"

namespace xlsx {

// Writes the whole package into `sink`: the plain list of parts, sheets streamed.
// REQUIRES: check_writable(book) passed.
void write_package(const Workbook& book, ZipSink& sink, const WriteProgress& progress);

}  // namespace xlsx
