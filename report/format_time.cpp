#include <cmath>
#include <cstdio>
#include <string>

#include "report/summary_sheet.h"

namespace report {

std::string format_time(double seconds) {
  // A clock that stepped back, or a reading that is not a number, shows as no time at all.
  if (!(seconds >= 0) || !std::isfinite(seconds)) seconds = 0;
  // fmod is exact, so the seconds keep every digit the reading had.
  const double secs = std::fmod(seconds, 60.0);
  const double total_minutes = std::round((seconds - secs) / 60);
  const double minutes = std::fmod(total_minutes, 60.0);
  const double hours = std::round((total_minutes - minutes) / 60);
  // Seconds are rounded after the minutes are taken off, and the rounding does not carry.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f:%02.0f:%.2f", hours, minutes, secs);
  return buf;
}

}  // namespace report
