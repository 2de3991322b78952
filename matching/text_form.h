#pragma once

#include <string>
#include <string_view>

#include "xlsx/model/cell_value.h"
#include "xlsx/model/worksheet.h"

namespace matching {

// The text form of a value. REQUIRES: has_value(v). Numbers ignore the cell's number format.
std::string text_form(const xlsx::CellValue& v);
// Appends the text form to `out` (the hot path of row texts and joined texts).
void append_text_form(std::string& out, const xlsx::CellValue& v);

// The shortest round-trip text of a double: 0.1 -> "0.1", 1 -> "1.0", 1e-05 -> "1e-05".
std::string real_text(double x);

// Fixed point with two decimals, rounded from the exact binary value, ties to even.
std::string two_decimal(double x);

// Value equality: numbers (integer, real, boolean) by numeric value, texts and error codes by
// code points, dates and times by kind and value; no value equals only no value.
bool values_equal(const xlsx::CellValue& a, const xlsx::CellValue& b);

// The 29 white-space characters of row texts and target columns.
bool is_whitespace(char32_t c);
// The UTF-8 text without its trailing white space.
std::string_view strip_trailing_whitespace(std::string_view text);

}  // namespace matching
