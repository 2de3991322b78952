#include "job/run_log.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>

#include "job/text_check.h"

namespace job {
namespace {

constexpr std::string_view log_name = "velmora.log";
constexpr std::string_view old_log_name = "velmora_old.log";

RunLogState& state_of_process() {
  static RunLogState state;
  return state;
}

// The line count of the current log, or lmax + 1 when it exists but cannot be read as text, so
// that the first line written afterwards rotates it.
long count_lines(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return ec ? RunLogState::lmax + 1 : 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) return RunLogState::lmax + 1;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !is_valid_utf8(text)) return RunLogState::lmax + 1;
  long lines = 0;
  for (char c : text) lines += c == '\n';
  if (!text.empty() && text.back() != '\n') ++lines;  // a last line without a line break
  return lines;
}

// Looks up the temporary directory once; without a usable one the paths stay empty and every
// line is lost quietly.
void initialise(RunLogState& state) {
  state.llines = 0;
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec || dir.empty()) return;
  state.lfname1 = dir / log_name;
  state.lfname2 = dir / old_log_name;
  state.llines = count_lines(state.lfname1);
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
  line.append(stamp).append(", ").append(number).append(", ").append(message).push_back('\n');
  return line;
}

// Opens, appends and closes, so the line has reached the file system when this returns.
bool append_line(const std::filesystem::path& file, const std::string& line) {
  if (file.empty()) return false;
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  out.close();
  return !out.fail();
}

}  // namespace

void dlog(std::string_view message, std::source_location where) {
  try {
    RunLogState& state = state_of_process();
    if (state.llines == -1) initialise(state);
    // A message the log's encoding cannot hold is lost like any other line that cannot be written.
    if (!is_valid_utf8(message)) return;
    if (!append_line(state.lfname1, format_line(message, where))) return;
    if (++state.llines > RunLogState::lmax) {
      std::error_code ignored;
      std::filesystem::rename(state.lfname1, state.lfname2, ignored);
      state.llines = 0;
    }
  } catch (...) {
    // The log never stops the program; a line that cannot be written is lost.
  }
}

RunLogState run_log_state() { return state_of_process(); }

void reset_run_log() { state_of_process() = RunLogState{}; }

}  // namespace job
