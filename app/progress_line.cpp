/*
 * Draws a percentage over itself on one line by starting each write with a carriage return.
 * Updates and erasing share the last percentage and the widest text under one mutex, so the
 * callback may be called from several threads. That callback holds a bare `this`, so the object
 * must outlive it.
 */
#include "app/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "report/constants.h"

namespace app {

ProgressLine::ProgressLine(bool enabled, int fd) : enabled_(enabled), fd_(fd) {}

ProgressLine::~ProgressLine() { erase(); }

job::RunProgress ProgressLine::callback() {
  if (!enabled_) return {};
  return [this](double fraction) { update(fraction); };
}

void ProgressLine::update(double fraction) {
  if (!enabled_) return;
  // Cuts rather than rounds, so 0.999 shows 99%. NaN is sorted out first because converting it to
  // int is undefined.
  const int percent =
      std::isfinite(fraction) ? static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100) : 0;
  const xlsx::MutexLock lock(mutex_);
  if (percent == shown_percent_) return;
  char text[64];
  const int n =
      std::snprintf(text, sizeof text, "%.*s: %3d%%", static_cast<int>(report::toolname.size()),
                    report::toolname.data(), percent);
  if (n <= 0) return;
  // Recorded before writing, so a failed write is not retried for the same percentage.
  shown_percent_ = percent;
  shown_width_ = std::max(shown_width_, static_cast<std::size_t>(n));
  put("\r" + std::string(text, static_cast<std::size_t>(n)));
}

void ProgressLine::erase() {
  if (!enabled_) return;
  const xlsx::MutexLock lock(mutex_);
  if (shown_width_ == 0) return;
  // Blanks rather than a terminal control sequence: any terminal understands them.
  put("\r" + std::string(shown_width_, ' ') + "\r");
  shown_width_ = 0;
  // No percentage equals -1, so an update after erasing draws again.
  shown_percent_ = -1;
}

void ProgressLine::put(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the indicator is a courtesy; a failed write never stops a run
    done += static_cast<std::size_t>(n);
  }
}

bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace app
