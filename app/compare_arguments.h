#pragma once

#include <string>

#include "matching/compare_options.h"

namespace CLI {
class App;
}

namespace app {

// The options that say what counts as a difference, as the command line gives them.
struct CompareArguments {
  std::string tolerance;  // "ABS" or "ABS,REL"
  bool ignore_case = false;
  bool ignore_space = false;
  std::string ignore_columns;  // "C,F:H"
  bool formulas = false;
};

// Adds --tolerance, --ignore-case, --ignore-space, --ignore-columns and --formulas to `app`.
void add_compare_options(CLI::App& app, CompareArguments& arguments);

// `options` with the comparison settings of the parsed arguments added. Throws
// CLI::ValidationError for a tolerance or a column list that does not parse, and for ignored
// columns that leave the target-column text `diffcols` a part without any column.
matching::CompareOptions compare_options(const CompareArguments& arguments,
                                         const std::string& diffcols,
                                         matching::CompareOptions options = {});

}  // namespace app
