/*
 * Adds header rows and key columns to a footer, skipping a row count of zero and absent keys.
 */
#include "report/compare_settings_text.h"

namespace report {

void append_compare_settings(std::string& text, const matching::CompareOptions& options) {
  // Header rows and keys.
  if (options.header_rows > 0) {
    text += " header_rows=" + std::to_string(options.header_rows) + ".";
  }
  if (options.keyed()) text += " key=\"" + options.key_text + "\".";
}

}  // namespace report
