#pragma once

#include <string>
#include <string_view>

#include "job/run.h"
#include "matching/compare_options.h"

namespace app {

// The settings of a run that its JSON summary repeats.
struct RunSettings {
  double threshold = 0.1;
  std::string target_columns;  // the target-column text as given
  matching::CompareOptions options = {};
};

// The JSON summary of a run, for scripts: the tool and its version, the report path, the
// settings and one entry per compared sheet pair with its counts and flagged steps. A failed
// run gives the error form. Texts that are not valid UTF-8 are written with U+FFFD in their
// place. Ends with a line break.
std::string run_summary_json(const job::RunResult& result, const RunSettings& settings);

// The error form: {"tool", "version", "error"}.
std::string error_summary_json(std::string_view error);

}  // namespace app
