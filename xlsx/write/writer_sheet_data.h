#pragma once

#include "xlsx/model/worksheet.h"
#include "xlsx/write/sheet_write_context.h"
#include "xlsx/write/xml_writer.h"

namespace xlsx {

// Writes a worksheet's <sheetData>: its rows, with the header names of its tables. A long sheet
// is written in blocks of rows: the calling thread numbers each block's cell formats and texts in
// order (both are numbered by first use), workers turn blocks into XML side by side, and the
// blocks go to `w` in order, so the bytes are those of one thread writing row by row. The rows of
// the sheet's row stream follow the stored ones, made a batch ahead while the one before is
// written; a row that cannot be written (check_row_writable) ends the part with an Error.
void write_sheet_data(XmlWriter& w, const Worksheet& ws, SheetWriteContext& ctx);

}  // namespace xlsx
