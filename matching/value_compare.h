#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "matching/compare_options.h"
#include "xlsx/model/cell_value.h"

namespace matching {

// Appends `text` as the options compare it: with ignore_case each character simply case-folded
// (full-width Latin letters too), with ignore_space leading and trailing white space dropped and
// every inner run of white space (U+00A0 and U+3000 among it) made one space. Returns whether
// the text came out as it is.
bool append_normalised(std::string& out, std::string_view text, const CompareOptions& options);

// The value as a spreadsheet serial: numbers and booleans as they are, dates, times and
// durations by their serial in the 1900 date system. Nothing for other kinds.
std::optional<double> serial_of(const xlsx::CellValue& v);

// Whether numbers `a` and `b` are within the options' tolerance (equal without one).
bool within_tolerance(double a, double b, const CompareOptions& options);

// Value equality under the options. Without any loosening rule it is values_equal. With one:
// numbers (dates, times and durations among them) by serial within the tolerance, texts by
// their normalised form, error codes by code; a text never equals a number, and no value
// equals only no value.
bool same_value(const xlsx::CellValue& a, const xlsx::CellValue& b, const CompareOptions& options);

}  // namespace matching
