/*
 * Builds a footer's settings part by adding to the caller's string, testing the options in a fixed
 * order so that equal options give equal text.
 */
#include "report/compare_settings.h"

#include "matching/text_form.h"

namespace report {

void append_compare_settings(std::string& out, const matching::CompareOptions& options) {
  // Header rows and keys.
  if (options.header_rows > 0) out += " header_rows=" + std::to_string(options.header_rows) + ".";
  if (options.keyed()) out += " key=\"" + options.key_text + "\".";
  if (options.match_columns) out += " match_columns.";
  // What counts as a difference.
  if (options.tolerance_abs) {
    out += " tolerance=" + matching::real_text(*options.tolerance_abs);
    // The relative tolerance has no name of its own: it follows the absolute one after a comma.
    if (options.tolerance_rel) out += "," + matching::real_text(*options.tolerance_rel);
    out += ".";
  }
  if (options.ignore_case) out += " ignore_case.";
  if (options.ignore_space) out += " ignore_space.";
  // The column list decides whether the piece appears, but its wording comes from the text kept
  // beside it.
  if (!options.ignored_columns.empty()) {
    out += " ignore_columns=\"" + options.ignored_columns_text + "\".";
  }
  if (options.formulas) out += " formulas.";
}

}  // namespace report
