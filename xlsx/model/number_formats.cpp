/*
 * Maps built-in format ids to their codes and decides whether a format shows a plain number, a
 * date or time, or elapsed time. number_kind settles known ids first and scans the code only for
 * the rest, skipping literals and brackets so that their letters do not count. A date letter only
 * sets a flag, since a later elapsed bracket still overrides it.
 */
#include "xlsx/model/number_formats.h"

namespace xlsx {
namespace {

// Also covers 46, which number_kind has to take out beforehand.
bool builtin_date_id(int id) {
  return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) ||
         (id >= 50 && id <= 58);
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "[h]", "[hh]", "[mm]", "[s]" ...: a bracket holding one letter of h, m or s, repeated.
bool elapsed_bracket(std::string_view inside) {
  // Keeps the read of the first character below within bounds.
  if (inside.empty()) return false;
  char first = lower(inside[0]);
  if (first != 'h' && first != 'm' && first != 's') return false;
  for (char c : inside) {
    // One kind of letter only: [hh] passes, [hm] does not.
    if (lower(c) != first) return false;
  }
  return true;
}

}  // namespace

std::string builtin_format_code(int id) {
  switch (id) {
    case 0:
      return "General";
    case 1:
      return "0";
    case 2:
      return "0.00";
    case 3:
      return "#,##0";
    case 4:
      return "#,##0.00";
    case 9:
      return "0%";
    case 10:
      return "0.00%";
    case 11:
      return "0.00E+00";
    case 12:
      return "# ?/?";
    case 13:
      return "# ?\?/??";
    case 14:
      return "mm-dd-yy";
    case 15:
      return "d-mmm-yy";
    case 16:
      return "d-mmm";
    case 17:
      return "mmm-yy";
    case 18:
      return "h:mm AM/PM";
    case 19:
      return "h:mm:ss AM/PM";
    case 20:
      return "h:mm";
    case 21:
      return "h:mm:ss";
    case 22:
      return "m/d/yy h:mm";
    case 37:
      return "#,##0 ;(#,##0)";
    case 38:
      return "#,##0 ;[Red](#,##0)";
    case 39:
      return "#,##0.00;(#,##0.00)";
    case 40:
      return "#,##0.00;[Red](#,##0.00)";
    case 45:
      return "mm:ss";
    case 46:
      return "[h]:mm:ss";
    case 47:
      return "mmss.0";
    case 48:
      return "##0.0E+0";
    case 49:
      return "@";
    default:
      return "";
  }
}

NumberKind number_kind(int id, std::string_view code) {
  // Must come before the date check, whose range 45 to 47 would claim this id.
  if (id == 46) return NumberKind::duration;
  if (builtin_date_id(id)) return NumberKind::date_time;
  bool date = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    switch (c) {
      case '"': {  // quoted literal
        std::size_t close = code.find('"', i + 1);
        if (close == std::string_view::npos)
          return date ? NumberKind::date_time : NumberKind::number;
        // Lands on the closing quote, and the loop's own step moves past it.
        i = close;
        break;
      }
      case '\\':  // escaped character
      case '_':   // space as wide as the next character
      case '*':   // repeat the next character
        // In \d the d is a literal and must not make the code a date.
        ++i;
        break;
      case '[': {
        std::size_t close = code.find(']', i + 1);
        if (close == std::string_view::npos)
          return date ? NumberKind::date_time : NumberKind::number;
        // [h]:mm is elapsed time at once, whatever came before. [Red] falls through and is skipped
        // whole, or its d would count as a day.
        if (elapsed_bracket(code.substr(i + 1, close - i - 1))) return NumberKind::duration;
        i = close;
        break;
      }
      default: {
        char l = lower(c);
        if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's') date = true;
      }
    }
  }
  return date ? NumberKind::date_time : NumberKind::number;
}

}  // namespace xlsx
