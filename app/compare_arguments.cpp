/*
 * Registers the comparison options with CLI11 and, once parsing has filled the bound strings and
 * flags, turns them into the matching settings. The raw arguments struct is the only state between
 * the two steps, so it must outlive the parse. Bad values leave as CLI::ValidationError, a kind of
 * CLI::ParseError, so a caller can handle them like any other usage error.
 */
#include "app/compare_arguments.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <string_view>

#include "matching/target_columns.h"

namespace app {
namespace {

// The whole text must be one finite number: "0.5x", "" and "inf" give nullopt. from_chars takes no
// leading plus sign, so one is dropped first.
std::optional<double> non_negative(std::string_view text) {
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
bool emptied(std::string_view part, const matching::CompareOptions& options) {
  // An empty part names no columns, so there is nothing that ignoring could take away.
  if (part.empty()) return false;
  for (int c : matching::parse_column_spec(part)) {
    if (options.compares(c)) return false;
  }
  return true;
}

}  // namespace

void add_compare_options(CLI::App& app, CompareArguments& a) {
  app.add_option("--tolerance", a.tolerance,
                 "ABS[,REL]: numbers (dates and times by their serial value) count as equal when "
                 "they differ by at most ABS, or by at most REL times the larger magnitude");
  app.add_flag("--ignore-case", a.ignore_case, "Texts compare without regard to case");
  app.add_flag("--ignore-space", a.ignore_space,
               "Texts compare without leading and trailing white space, inner runs of white "
               "space (ideographic and no-break spaces too) counting as one space");
  app.add_option("--ignore-columns", a.ignore_columns,
                 "Columns (A:C,E) that are shown but never compared");
  app.add_flag("--formulas", a.formulas,
               "Formula cells compare by their formula text, which the blocks show");
}

matching::CompareOptions compare_options(const CompareArguments& a, const std::string& diffcols,
                                         matching::CompareOptions o) {
  if (!a.tolerance.empty()) {
    const std::string_view text = a.tolerance;
    const std::size_t comma = text.find(',');
    // Without a comma the count is npos and the whole text is ABS. "0.01,0.001" gives 0.01 and
    // 0.001, while "1," and "1,2,3" fail on the second half.
    o.tolerance_abs = non_negative(text.substr(0, comma));
    if (comma != std::string_view::npos) o.tolerance_rel = non_negative(text.substr(comma + 1));
    if (!o.tolerance_abs || (comma != std::string_view::npos && !o.tolerance_rel)) {
      throw CLI::ValidationError("--tolerance", "'" + a.tolerance +
                                                    "' is not ABS or ABS,REL (numbers of at "
                                                    "least 0)");
    }
  }
  // The flags overwrite what the incoming options held, whereas an absent tolerance leaves theirs
  // alone.
  o.ignore_case = a.ignore_case;
  o.ignore_space = a.ignore_space;
  o.formulas = a.formulas;
  if (!a.ignore_columns.empty()) {
    try {
      // Set before the emptied() calls below, which ask these options: ignoring A:C rejects a part
      // "A,C" but accepts "A,D".
      o.ignored_columns = matching::parse_column_spec(a.ignore_columns);
    } catch (const std::exception& e) {
      throw CLI::ValidationError("--ignore-columns", e.what());
    }
    o.ignored_columns_text = a.ignore_columns;
    try {
      const auto [align_part, flag_part] = matching::split_by_slash(diffcols);
      if (emptied(align_part, o) || emptied(flag_part, o)) {
        throw CLI::ValidationError("--ignore-columns",
                                   "no column of --diffcols is left to compare");
      }
    } catch (const matching::TargetColumnsError&) {
      // The run logs a target-column text that does not parse and goes on without it.
    }
  }
  return o;
}

}  // namespace app
