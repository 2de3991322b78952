#pragma once

#include <cstddef>
#include <iosfwd>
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

// A cell's text in the summary is cut after this many characters (docs/json-summary.md).
inline constexpr std::size_t shown_text_characters = 1000;

// The JSON summary of a run, for scripts: the tool and its version, the report path, the
// settings and one entry per compared sheet pair with its counts and flagged steps. A failed
// run gives the error form. Texts that are not valid UTF-8 are written with U+FFFD in their
// place; a cell's text longer than shown_text_characters is cut there, "…" marking the cut, and
// its full length given beside it. Ends with a line break. Written to `out` a flagged step at a
// time, so the summary is never whole in memory.
void write_run_summary_json(std::ostream& out, const job::RunResult& result,
                            const RunSettings& settings);

// The same as a text.
std::string run_summary_json(const job::RunResult& result, const RunSettings& settings);

// The error form: {"tool", "version", "error"}.
std::string error_summary_json(std::string_view error);

}  // namespace app
