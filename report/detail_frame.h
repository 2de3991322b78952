#pragma once

#include <string>
#include <string_view>

#include "report/detail_layout.h"
#include "report/style_memo.h"
#include "xlsx/worksheet.h"

namespace report {

// The frame written around the detail rows once they are all in place: title and file-name line,
// headings, metadata column widths and hidden columns, labels, the detail table, freeze panes,
// grey bars and gutters, and the two conditional formats of the left and right blocks.
// `rmax` is the row after the last detail row. Advances tno by two.
// REQUIRES: rmax > first_detail_row (at least one detail row).
void write_detail_frame(xlsx::Worksheet& tws, const DetailLayout& g, int rmax,
                        std::string_view fname, std::string_view sname1, std::string_view sname2,
                        double threshold, std::string_view diffstr2, StyleMemo& memo);

// The file-name line of R1: the workbook path with the platform's separator, the tool, the
// threshold and the target-column note.
std::string file_name_line(std::string_view fname, double threshold, std::string_view diffstr2);

// The path as the user gave it, with every "/" turned into the platform's separator.
std::string with_platform_separators(std::string_view path);

}  // namespace report
