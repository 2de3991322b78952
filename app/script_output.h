#pragma once

#include <CLI/CLI.hpp>
#include <fstream>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/progress_line.h"
#include "app/run_summary_json.h"
#include "job/run.h"

namespace app {

// The command line's options for scripts and CI.
struct ScriptOptions {
  bool exit_code = false;    // 0 nothing flagged, 1 something flagged, 2 trouble
  std::string json;          // where the JSON summary goes: empty for nowhere, "-" for stdout
  bool no_progress = false;  // no progress indicator even on a terminal
};

// Adds --version, --exit-code, --json and --no-progress to `app`.
void add_script_options(CLI::App& app, ScriptOptions& options);

// The exit status of a command line the parser refuses, as usual for usage errors; help and
// --version end with 0.
int parse_error_status(const CLI::App& app, const CLI::ParseError& error);

// The line a run leaves on a terminal after a saved report: "velmora: report written to PATH
// (N rows flagged)", with the count of each pair, named by its left sheet, when there are several.
std::string report_written_line(const job::RunResult& result);

// Everything a run tells its caller on the command line besides the report: the progress line
// on a terminal, the error text on standard error, the JSON summary and the exit status.
class ScriptOutput {
 public:
  // Opens the JSON summary's file before the run, so that a path that cannot be written costs
  // no run. Refuses a path that names one of `kept` (the input books and the report's path),
  // which opening would empty. Throws std::runtime_error naming the path.
  ScriptOutput(const ScriptOptions& options, const std::vector<std::string>& kept);
  ~ScriptOutput();
  ScriptOutput(const ScriptOutput&) = delete;
  ScriptOutput& operator=(const ScriptOutput&) = delete;

  job::RunProgress progress() { return progress_line_.callback(); }
  // The differing cells are listed only for the JSON summary.
  report::CellListing cells() const {
    return options_.json.empty() ? report::CellListing::none : report::CellListing::differing;
  }

  // After a run that returned: its error text if it failed, the summary; the exit status.
  int finish(const job::RunResult& result, const RunSettings& settings);
  // After a failure the run did not catch, described by `message` (one line).
  int fail(std::string_view message);

  // The status of trouble: 2 with --exit-code, 1 without.
  static int trouble_status(const ScriptOptions& options);

 private:
  // Writes the summary with `write`, where --json asked for one; false (with a line on standard
  // error) when it could not be written.
  bool write_json(const std::function<void(std::ostream&)>& write);

  ScriptOptions options_;
  std::ofstream json_file_;
  // Empties a summary file that was there before the run; what it returns is the reason it
  // could not, or nothing.
  std::future<std::string> emptied_;
  ProgressLine progress_line_;
};

}  // namespace app
