#pragma once

#include <string>

#include "matching/compare_options.h"

namespace report {

// Appends the comparison settings that were given to a footer that ends with the threshold and
// the target columns, each as " name=value." or " name.", in the order of the command line's
// options: " header_rows=1. key="A". match_columns. tolerance=0.01,0.001. ignore_case.
// ignore_space. ignore_columns="C,F". formulas." Nothing for a plain run.
void append_compare_settings(std::string& out, const matching::CompareOptions& options);

}  // namespace report
