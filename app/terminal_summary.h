#pragma once

#include <string>

#include "job/run.h"

namespace app {

// How the terminal summary is laid out.
struct SummaryLayout {
  bool colour = false;  // ANSI colours, as `git diff` uses them on a terminal
  // The most lines one pair's block takes (its heading and counts included); 0 for no limit.
  int lines_per_pair = 0;
};

// The summary of a run for a person at a terminal (--summary): one block per compared pair, its
// two sheets, the counts and the flagged rows with their differing cells
// ("row 5 ⇄ row 5  D: 350 → 380"), cut to `layout.lines_per_pair`, then the report's path.
// Values are shortened and their control characters escaped, so each flagged row takes one line.
// REQUIRES: the run did not fail; its pairs list their differing cells.
std::string terminal_summary(const job::RunResult& result, const SummaryLayout& layout);

// The layout for standard output: colours when it is a terminal and NO_COLOR is unset or empty;
// blocks the height of the terminal, or 24 lines when it is not one; no limit with `all`.
SummaryLayout standard_output_layout(bool all);

}  // namespace app
