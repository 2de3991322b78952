#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "xlsx/model/workbook.h"

namespace app {

// A workbook as lines of text for line-by-line tools (`git diff` through a textconv filter):
// for each worksheet in order a header line "[title]", then one line per row from row 1 to the
// last, empty rows included, with the text forms of the row's cells separated by tabs and the
// trailing empty cells left out. Rows are never numbered, so a row inserted above shifts no
// other line.
//
// Escapes keep one row on one line and a row apart from a header: a backslash, tab, line feed
// and carriage return are written "\\", "\t", "\n" and "\r", other control characters "\xHH",
// and a first cell that begins with "[" begins with "\[".
void write_book_text(const xlsx::Workbook& book, std::ostream& out);

// One cell's text escaped as above; `first` for the first cell of a row.
void append_escaped_cell(std::string& out, std::string_view text, bool first);

// `velmora --text BOOK`: prints BOOK as above on standard output. Returns the exit status: 0, or
// 2 with a message on standard error when the book cannot be read.
int book_text_main(const std::string& path);

}  // namespace app
