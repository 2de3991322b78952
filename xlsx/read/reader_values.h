#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "xlsx/model/cell_value.h"
#include "xlsx/model/style.h"

// Small conversions of attribute and element texts shared by the part readers.
namespace xlsx {

std::string_view trim_xml_space(std::string_view text);
std::optional<long long> parse_integer(std::string_view text);
std::optional<double> parse_real(std::string_view text);
// "1"/"true" and "0"/"false"; nothing for anything else.
std::optional<bool> parse_bool(std::string_view text);
// A colour element's attributes: auto, rgb, theme, indexed and tint. Nothing when none is given.
std::optional<Color> parse_color(const char* automatic, const char* rgb, const char* theme,
                                 const char* indexed, const char* tint);
// Decodes the _xHHHH_ escapes that stand for characters XML cannot carry (and "_x005F_" for an
// underscore), in place.
void decode_xml_escapes(std::string& text);

// A number as stored in a cell: integer when written without a point or exponent and within 64
// bits, real otherwise; one beyond the range of a double is an infinity of its sign, one too
// small for a double a zero of its sign, as other readers give them. Nothing when the text is
// not a number.
std::optional<CellValue> parse_cell_number(std::string_view text);

// The serial of an ISO 8601 date ("2024-01-02"), date-time ("2024-01-02T03:04:05.678", an
// optional "Z"), time ("03:04:05") or duration ("PT0H11M0.000S"), as stored in cells of type d,
// in the workbook's date system: a cell reads the same whether it was saved as a serial or as
// ISO text. Nothing when the text is none of these.
std::optional<double> parse_iso_serial(std::string_view text, bool date1904);

}  // namespace xlsx
