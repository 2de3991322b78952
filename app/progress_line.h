#pragma once

#include <string>

#include "job/run.h"
#include "xlsx/model/thread_annotations.h"

namespace app {

// A one-line progress indicator for a terminal, "velmora:  42%", redrawn in place when the
// whole percentage changes and erased (blanked, cursor back at the line's start) by erase() or
// when it goes out of scope. A disabled indicator writes nothing.
class ProgressLine {
 public:
  // Writes to file descriptor `fd` when `enabled`.
  ProgressLine(bool enabled, int fd);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // A callback for the run; empty when disabled, so the run does no progress work at all.
  job::RunProgress callback();
  // Shows `fraction` (0 to 1). Safe from any thread.
  void update(double fraction);
  // Removes the line, if one is shown. Safe to call more than once.
  void erase();
  // Whether the indicator shows anything at all.
  bool enabled() const { return enabled_; }

 private:
  // One writer at a time, so two updates never interleave their bytes.
  void put(const std::string& text) REQUIRES(mutex_);

  bool enabled_;
  int fd_;
  xlsx::Mutex mutex_;
  int shown_percent_ GUARDED_BY(mutex_) = -1;
  std::size_t shown_width_ GUARDED_BY(mutex_) = 0;
};

// Whether standard error is a terminal, the one place where the indicator is wanted.
bool standard_error_is_terminal();

}  // namespace app
