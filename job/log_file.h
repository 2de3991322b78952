#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace job {

// What a process last saw of the current log: its identity, its size after the process's own
// last line and its line count then. A log that still looks so need not be counted again.
struct LogSnapshot {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;  // -1: nothing known
  long lines = 0;
};

// Appends `line` to the log at `current` and rotates it to `old` once it holds more than `limit`
// lines (to a name of this user's own beside `old` where `old` is another user's file). The log is
// used only when it is a regular file owned by this user with no other name: it is opened without
// following a symbolic link and without waiting on a named pipe, and anything else at its name
// turns this line away. An advisory lock (flock) on the log covers counting, appending and
// rotating, so processes sharing the log take turns and rotate by its real line count. Returns
// false when the line was not written. Never throws.
bool append_log_line(const std::string& current, const std::string& old, std::string_view line,
                     long limit, LogSnapshot& seen);

// Lines of a log's text: a last line without a line break counts; a text that is not valid
// UTF-8 counts as `limit` + 1, so the next line written rotates it.
long count_log_lines(std::string_view text, long limit);

}  // namespace job
