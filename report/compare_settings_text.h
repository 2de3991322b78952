#pragma once

#include <string>

#include "matching/compare_options.h"

namespace report {

// Appends the comparison settings that were given (header rows, key columns) to a footer that
// ends with the threshold and the target columns, each as " name=value."; nothing for settings
// left at their defaults.
void append_compare_settings(std::string& text, const matching::CompareOptions& options);

}  // namespace report
