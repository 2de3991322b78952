#pragma once

#include <string>
#include <string_view>

#include "matching/column_match.h"
#include "matching/compare_options.h"
#include "report/detail_layout.h"
#include "report/style_memo.h"
#include "xlsx/model/worksheet.h"

namespace report {

// The frame around the detail rows: title and file-name line, headings, metadata column widths
// and hidden columns, labels, the detail table, freeze panes, grey bars, the gutters of rows 1
// to 4, and the two conditional formats of the left and right blocks. The detail rows grey their
// own gutters (frame_gutters), so the frame may come before them. `rmax` is the row after the
// last detail row. With columns matched by their headers (`match`), the label row of the blocks
// names each column's source letters and marks the columns a side lacks. Advances tno by two.
void write_detail_frame(xlsx::Worksheet& tws, const DetailLayout& g, int rmax,
                        std::string_view fname, std::string_view sname1, std::string_view sname2,
                        double threshold, std::string_view diffstr2, StyleMemo& memo,
                        const matching::CompareOptions& options = {},
                        const matching::ColumnMatch* match = nullptr);

// Greys the four gutters of one detail row, adding the cells the row lacks, as the frame greys
// those of the heading rows. REQUIRES: the row's cells ascend by column.
void frame_gutters(xlsx::Row& row, const DetailLayout& g, StyleMemo& memo);

// Colours the right source row number of a moved row's detail row, so that a reviewer sees the
// move without reading the row numbers. REQUIRES: frame_gutters(row).
void mark_moved_gutter(xlsx::Row& row, const DetailLayout& g, StyleMemo& memo);

// The file-name line of R1: the workbook path with the platform's separator, the tool, the
// threshold and the target-column note.
std::string file_name_line(std::string_view fname, double threshold, std::string_view diffstr2);

// The path as the user gave it, with every "/" turned into the platform's separator.
std::string with_platform_separators(std::string_view path);

}  // namespace report
