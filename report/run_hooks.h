#pragma once

#include <functional>
#include <source_location>
#include <string_view>

#include "report/pair_summary.h"

namespace report {

// What the report layer needs from the run around it: the run log (it sits above this layer) and
// a progress report for the window. Both may be empty.
struct RunHooks {
  // Appends one line to the run log; `where` is the logging statement's own source line.
  std::function<void(std::string_view message, std::source_location where)> log;
  // The share of the detail sheet built so far (0 to 1).
  std::function<void(double fraction)> progress;
  // The alignment's work done and its whole as then foreseen (matching::AlignProgress), for a run
  // that weighs the alignment against the rest of its work: on sheets with no similar rows the
  // alignment's searches cost rows x candidates and take most of the time.
  std::function<void(double done, double total)> alignment;
  // Whether the pair's summary lists the differing cells of its flagged steps.
  CellListing cells = CellListing::none;
  // Whether the detail rows are left to the save: the sheet gets a row stream that makes them as
  // the report is written, so a long sheet's cells are never all held at once. The compared
  // sheets must then outlive the save.
  bool stream_rows = false;
  // Whether only the pair's summary is wanted, for a run that writes no report: the detail sheet
  // then stays empty (no rows, styles, widths or frame) and the summary says what a full run's
  // says.
  bool summary_only = false;
};

}  // namespace report
