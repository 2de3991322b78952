#pragma once

#include <string>
#include <string_view>

#include "xlsx/worksheet.h"

namespace report {

// Rows 1 to 22 of the summary sheet: title, column widths, stamp boxes, file and sheet lines,
// usage steps and the result table's heading row. Retitles `ws` with the tool name.
void write_summary_head(xlsx::Worksheet& ws, std::string_view fname, std::string_view sname1,
                        std::string_view sname2);

// Row 23: the link to the detail sheet, both titles and the four formulas.
void write_result_row(xlsx::Worksheet& ws, std::string_view sname1, std::string_view sname2);

// The result table, its borders, the notes, the footer (elapsed time since `stm`, a wall-clock
// reading in seconds) and the advertisement line.
void write_summary_tail(xlsx::Worksheet& ws, double stm, double threshold,
                        std::string_view diffstr2);

// "0:00:5.12" for 5.123 seconds.
std::string format_time(double seconds);

}  // namespace report
