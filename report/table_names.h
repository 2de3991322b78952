#pragma once

#include <string>
#include <string_view>

#include "xlsx/model/worksheet.h"

namespace report {

// The next table name: "table" followed by the advanced table counter tno. The title has no
// effect. The counter is never reset, so table names keep counting up across the runs of one
// process. Safe from any thread; runs take their numbers in the order they ask.
std::string repchar(std::string_view title);

// The value of the table counter tno: how many table names the process has handed out.
int table_counter();

// A report table over `ref` (its first row the header row) on sheet `ws`, with row and column
// stripes and no first- or last-column emphasis; takes two table names, display name first.
xlsx::Table report_table(const xlsx::Worksheet& ws, std::string ref);

}  // namespace report
