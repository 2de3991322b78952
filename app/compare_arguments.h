#pragma once

#include <string>

#include "matching/compare_arguments.h"
#include "matching/compare_options.h"

namespace CLI {
class App;
}

namespace app {

// Adds --tolerance, --ignore-case, --ignore-space, --ignore-columns and --formulas to `app`.
void add_compare_options(CLI::App& app, matching::CompareArguments& arguments);

// matching::compare_options for the command line: a text that cannot be used is a
// CLI::ValidationError naming its option.
matching::CompareOptions compare_options(const matching::CompareArguments& arguments,
                                         const std::string& diffcols,
                                         matching::CompareOptions options = {});

}  // namespace app
