#include "job/run_log.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "job/log_file.h"
#include "xlsx/model/thread_annotations.h"
#include "xlsx/model/utf8.h"

namespace job {
namespace {

constexpr std::string_view log_name = "velmora.log";
constexpr std::string_view old_log_name = "velmora_old.log";
constexpr long lmax = 1000;

// The run log's state for the life of the process: the two paths, found once, and what this
// process last saw of the current log.
struct RunLogState {
  xlsx::Mutex mutex;
  bool looked_up GUARDED_BY(mutex) = false;
  // empty: no usable temporary directory, every line is lost
  std::string lfname1 GUARDED_BY(mutex);
  std::string lfname2 GUARDED_BY(mutex);
  LogSnapshot seen GUARDED_BY(mutex);
};

RunLogState& run_log_state() {
  static RunLogState state;
  return state;
}

void look_up_paths(RunLogState& state) REQUIRES(state.mutex) {
  state.looked_up = true;
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec || dir.empty()) return;
  state.lfname1 = dir / log_name;
  state.lfname2 = dir / old_log_name;
}

std::string format_line(std::string_view message, const std::source_location& where) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  if (std::strftime(stamp, sizeof stamp, "%y/%m/%d %H:%M:%S", &local) == 0) stamp[0] = '\0';
  char number[24];
  std::snprintf(number, sizeof number, "%04u", static_cast<unsigned>(where.line()));
  std::string line;
  line.reserve(message.size() + 32);
  line.append(stamp).append(", ").append(number).append(", ");
  line.append(escape_log_message(message)).push_back('\n');
  return line;
}

}  // namespace

std::string escape_log_message(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  auto put_hex = [&out](unsigned char byte) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    out += hex;
  };
  for (std::size_t pos = 0; pos < message.size();) {
    const std::size_t start = pos;
    const char32_t c = xlsx::next_code_point(message, pos);
    if (c >= 0xDC80 && c <= 0xDCFF) {
      // A byte that is not part of well-formed UTF-8 (a Latin-1 file name, say): the log stays
      // valid UTF-8 and the byte stays readable.
      put_hex(static_cast<unsigned char>(c - 0xDC00));
    } else if (c >= 0x20 && c != 0x7F) {
      out.append(message.substr(start, pos - start));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      put_hex(static_cast<unsigned char>(c));
    }
  }
  return out;
}

void dlog(std::string_view message, std::source_location where) {
  try {
    const std::string line = format_line(message, where);
    RunLogState& state = run_log_state();
    const xlsx::MutexLock hold(state.mutex);
    if (!state.looked_up) look_up_paths(state);
    if (state.lfname1.empty()) return;
    append_log_line(state.lfname1, state.lfname2, line, lmax, state.seen);
  } catch (...) {
    // The log never stops the program; a line that cannot be written is lost.
  }
}

void reset_run_log() {
  RunLogState& state = run_log_state();
  const xlsx::MutexLock hold(state.mutex);
  state.looked_up = false;
  state.lfname1.clear();
  state.lfname2.clear();
  state.seen = LogSnapshot{};
}

}  // namespace job
