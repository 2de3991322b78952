#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace matching {

// The process-wide state of velmora, in one place. Every field keeps the name the rest of the
// system knows it by. It lives in the lowest layer that reads any of it; one run at a time
// touches it (the window's busy flag guarantees that), so no lock guards the plain fields.
struct ProcessState {
  // Target columns: alignment part and its columns, flag part and its columns, note text.
  std::string diffstr;
  std::vector<int> diffcols;
  std::string diffstr3;
  std::vector<int> diffcols2;
  std::string diffstr2;
  // Table counter: never reset, so table names keep counting up across the runs of a process.
  int tno = 0;
  // Run log: line count (-1 until the first line), current and old log paths, rotation limit.
  long llines = -1;
  std::filesystem::path lfname1;
  std::filesystem::path lfname2;
  static constexpr long lmax = 1000;
  // The window's busy flag, shared by the event thread and the worker.
  std::atomic<bool> thread_running{false};
};

ProcessState& process_state();

}  // namespace matching
