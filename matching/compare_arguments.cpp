/*
 * Turns the option texts of a front end into CompareOptions, starting from the options passed in.
 * The ignored columns are stored before the target columns are checked, because that check asks
 * the options which columns are still compared. A text that cannot be used ends the call with a
 * CompareArgumentError naming its field.
 */
#include "matching/compare_arguments.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <optional>

#include "matching/target_columns.h"

namespace matching {
namespace {

std::optional<double> non_negative(std::string_view text) {
  // from_chars does not accept a leading plus, so one is removed first.
  if (text.starts_with('+')) text.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) ||
      v < 0) {
    return std::nullopt;
  }
  return v;
}

// A part of the target-column text that names columns, all of which are ignored.
bool emptied(std::string_view part, const CompareOptions& options) {
  if (part.empty()) return false;
  for (int c : parse_column_spec(part)) {
    if (options.compares(c)) return false;
  }
  return true;
}

}  // namespace

CompareOptions compare_options(const CompareArguments& a, std::string_view diffcols,
                               CompareOptions o) {
  using Field = CompareArgumentError::Field;
  if (!a.tolerance.empty()) {
    const std::string_view text = a.tolerance;
    const std::size_t comma = text.find(',');
    // Without a comma the whole text is the absolute part. "0.01," fails on its empty second part,
    // and "1,2,3" because "2,3" is not consumed to its end.
    o.tolerance_abs = non_negative(text.substr(0, comma));
    if (comma != std::string_view::npos) o.tolerance_rel = non_negative(text.substr(comma + 1));
    if (!o.tolerance_abs || (comma != std::string_view::npos && !o.tolerance_rel)) {
      throw CompareArgumentError(
          Field::tolerance, "'" + a.tolerance + "' is not ABS or ABS,REL (numbers of at least 0)");
    }
  }
  // These three replace the passed values even when false, whereas an empty tolerance or column
  // list leaves the passed ones in place.
  o.ignore_case = a.ignore_case;
  o.ignore_space = a.ignore_space;
  o.formulas = a.formulas;
  if (!a.ignore_columns.empty()) {
    try {
      o.ignored_columns = parse_column_spec(a.ignore_columns);
    } catch (const std::exception& e) {
      throw CompareArgumentError(Field::ignore_columns, e.what());
    }
    o.ignored_columns_text = a.ignore_columns;
    try {
      const auto [align_part, flag_part] = split_by_slash(diffcols);
      if (emptied(align_part, o) || emptied(flag_part, o)) {
        throw CompareArgumentError(Field::no_column_left,
                                   "no column of --diffcols is left to compare");
      }
    } catch (const TargetColumnsError&) {
      // The run logs a target-column text that does not parse and goes on without it.
    }
  }
  if (o.match_columns && o.header_rows == 0) o.header_rows = 1;
  return o;
}

}  // namespace matching
