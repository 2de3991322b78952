/*
 * Binds the comparison flags to a plain argument struct, then, once parsing has filled it, has the
 * matching library turn that struct into options.
 */
#include "app/compare_arguments.h"

#include <CLI/CLI.hpp>
#include <utility>

namespace app {

// CLI11 keeps references to the fields of `a` and writes them during parse, so `a` must outlive
// that call.
void add_compare_options(CLI::App& app, matching::CompareArguments& a) {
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

// `options` comes in already holding the parsed header rows, key text and column matching.
matching::CompareOptions compare_options(const matching::CompareArguments& arguments,
                                         const std::string& diffcols,
                                         matching::CompareOptions options) {
  try {
    return matching::compare_options(arguments, diffcols, std::move(options));
  } catch (const matching::CompareArgumentError& e) {
    // command_line_main's parsing block catches only CLI::ParseError, the base of this type;
    // another type would escape it.
    throw CLI::ValidationError(e.option(), e.what());
  }
}

}  // namespace app
