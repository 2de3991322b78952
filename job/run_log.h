#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace job {

// Appends one line "yy/mm/dd HH:MM:SS, NNNN, message" to velmora.log in the temporary directory,
// NNNN being the caller's source line; rotates to velmora_old.log once the log holds more than
// 1000 lines. Control characters in the message are written escaped ("\n", "\t", "\x1b"), so one
// event stays one line, and so is every byte that is not part of well-formed UTF-8 ("\xe9"), so
// the log stays UTF-8 and no line is lost to its encoding. Processes sharing the log take turns
// through an advisory lock on it.
// A log name held by anything but a regular file of this user's (a symbolic link, a named pipe,
// another user's file) turns logging off while it is there. Never fails toward the caller; any
// thread may call it.
void dlog(std::string_view message, std::source_location where = std::source_location::current());

// The message as the log writes it: control characters and ill-formed bytes escaped, everything
// else unchanged.
std::string escape_log_message(std::string_view message);

// Forgets the temporary directory and what this process knows of the log, as at start-up. For
// tests that point TMPDIR elsewhere.
void reset_run_log();

}  // namespace job
