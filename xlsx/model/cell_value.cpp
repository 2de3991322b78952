/*
 * Writes a cell value as its kind followed by its content, so that CellValue(1) reads "integer 1"
 * and CellValue(1.0) reads "real 1". The kind picks one handler, which writes to the captured
 * stream.
 */
#include "xlsx/model/cell_value.h"

#include <ostream>

namespace xlsx {

std::ostream& operator<<(std::ostream& out, const CellValue& v) {
  // Argument-dependent lookup finds xlsx's own visit, as CellValue is no std::variant. A new kind
  // that no handler accepts fails to compile here.
  visit(overloaded{
            [&](std::monostate) { out << "no value"; },
            [&](const Text& t) { out << "text \"" << t << '"'; },
            [&](std::int64_t n) { out << "integer " << n; },
            [&](double x) { out << "real " << x; },
            [&](bool b) { out << (b ? "true" : "false"); },
            [&](const DateTime& d) {
              out << "date-time " << d.year << '-' << d.month << '-' << d.day << ' ' << d.hour
                  << ':' << d.minute << ':' << d.second << '.' << d.microsecond;
            },
            [&](const Date& d) { out << "date " << d.year << '-' << d.month << '-' << d.day; },
            [&](const Time& t) {
              out << "time " << t.hour << ':' << t.minute << ':' << t.second << '.'
                  << t.microsecond;
            },
            [&](const Duration& d) { out << "duration " << d.microseconds << " us"; },
            [&](const ErrorCode& e) { out << "error " << e.code; },
            [&](const Formula& f) { out << "formula " << f.text(); },
        },
        v);
  return out;
}

}  // namespace xlsx
