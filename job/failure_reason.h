#pragma once

#include <exception>
#include <string>

namespace job {

// The message of `failure`, on one line so that it fits a log line or one line of a terminal.
// REQUIRES: failure is not null.
inline std::string failure_reason(const std::exception_ptr& failure) {
  std::string reason;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
    reason = "unknown failure";
  }
  for (char& c : reason) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return reason;
}

// The same for the exception being handled. Call it only inside a catch block.
inline std::string current_failure_reason() { return failure_reason(std::current_exception()); }

}  // namespace job
