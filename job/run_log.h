#pragma once

#include <filesystem>
#include <source_location>
#include <string_view>

namespace job {

// The run log's state, one per process: line count (-1 until the first line), current and old
// log paths, and the rotation limit.
struct RunLogState {
  long llines = -1;
  std::filesystem::path lfname1;
  std::filesystem::path lfname2;
  static constexpr long lmax = 1000;
};

// Appends one line "yy/mm/dd HH:MM:SS, NNNN, message" to velmora.log in the temporary directory,
// NNNN being the caller's source line; rotates to velmora_old.log after the 1001st line. Never
// fails toward the caller. Not locked: one run at a time writes.
void dlog(std::string_view message, std::source_location where = std::source_location::current());

// A copy of the run log's state, for tests.
RunLogState run_log_state();

// Forgets the state, so that the next line looks the log up again as a new process would.
void reset_run_log();

}  // namespace job
