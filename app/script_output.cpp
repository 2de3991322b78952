#include "app/script_output.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "job/output_path_check.h"
#include "report/constants.h"

namespace app {
namespace {

constexpr int no_difference_status = 0;
constexpr int difference_status = 1;
constexpr int trouble_exit_status = 2;
// Without --exit-code every failure ends with 1, as it always has.
constexpr int failure_status = 1;
// Equal to the trouble status but independent of --exit-code: a refused command line ends with 2
// either way.
constexpr int usage_error_status = 2;

}  // namespace

// One pair gives "(1 row flagged)"; two pairs give, for example, "(May: 2 rows flagged, June: 1
// row flagged)".
std::string report_written_line(const job::RunResult& result) {
  const auto rows = [](long n) { return std::to_string(n) + (n == 1 ? " row" : " rows"); };
  std::string line = std::string(report::toolname) + ": report written to " + result.text + " (";
  if (result.pairs.size() == 1) {
    line += rows(result.pairs.front().flagged) + " flagged";
  } else {
    for (std::size_t k = 0; k < result.pairs.size(); ++k) {
      if (k > 0) line += ", ";
      line += result.pairs[k].left.sheet + ": " + rows(result.pairs[k].flagged) + " flagged";
    }
  }
  return line + ")";
}

void add_script_options(CLI::App& app, ScriptOptions& options) {
  app.set_version_flag("--version",
                       std::string(report::toolname) + " " + std::string(report::version),
                       "Print the version and exit");
  app.add_flag("--exit-code", options.exit_code,
               "Exit status 0 when no row is flagged, 1 when some row is, 2 on trouble");
  app.add_option("--json", options.json,
                 "Write a JSON summary of the run to FILE (- for standard output)")
      ->option_text("FILE");
  app.add_flag("--no-progress", options.no_progress,
               "Show no progress indicator, even on a terminal");
}

int parse_error_status(const CLI::App& app, const CLI::ParseError& error) {
  // The parser prints help, the version or its message; only its status is replaced.
  const int status = app.exit(error);
  // The parser's various nonzero codes all become one status.
  return status == 0 ? 0 : usage_error_status;
}

ScriptOutput::ScriptOutput(const ScriptOptions& options, const std::vector<std::string>& kept)
    : options_(options),
      progress_line_(!options.no_progress && standard_error_is_terminal(), STDERR_FILENO) {
  if (options_.json.empty() || options_.json == "-") return;
  bool clash = false;
  for (const std::string& k : kept) clash = clash || job::names_same_file(k, options_.json);
  if (clash) {
    throw std::runtime_error("will not write the summary over an input workbook or the report: " +
                             options_.json);
  }
  // Emptying a long summary left by an earlier run gives its pages back, which takes a noticeable
  // while: such a file is opened as it is and a thread of its own empties it while the run goes
  // on, before anything is written at its start. Anything else is emptied as it is opened.
  std::error_code error;
  if (std::filesystem::is_regular_file(options_.json, error)) {
    json_file_.open(options_.json, std::ios::binary | std::ios::in | std::ios::out);
  }
  if (json_file_.is_open()) {
    auto empty = [path = options_.json]() -> std::string {
      std::error_code error;
      std::filesystem::resize_file(path, 0, error);
      return error ? error.message() : std::string();
    };
    try {
      emptied_ = std::async(std::launch::async, empty);
    } catch (const std::system_error&) {
      emptied_ = std::async(std::launch::deferred, empty);
    }
    return;
  }
  json_file_.clear();
  json_file_.open(options_.json, std::ios::binary | std::ios::trunc);
  if (!json_file_) {
    throw std::runtime_error("cannot write the summary to " + options_.json + ": " +
                             std::strerror(errno));
  }
}

// A summary never written is still emptied, as opening it would have.
ScriptOutput::~ScriptOutput() {
  if (emptied_.valid()) emptied_.get();
}

// Static, so a caller can still get the status when the constructor has thrown and there is no
// object.
int ScriptOutput::trouble_status(const ScriptOptions& options) {
  return options.exit_code ? trouble_exit_status : failure_status;
}

int ScriptOutput::finish(const job::RunResult& result, const RunSettings& settings) {
  progress_line_.erase();
  for (const std::string& warning : result.warnings) {
    std::cerr << report::toolname << ": warning: " << warning << '\n';
  }
  if (result.failed()) {
    std::cerr << result.text << '\n';
    // What the failure is about (the reader's reason, the sheets not found, the output folder, the
    // file system's refusal of the save) on a line of its own.
    if (!result.reason.empty()) std::cerr << result.reason << '\n';
    if (!result.save_failure.empty()) std::cerr << result.save_failure << '\n';
  } else if (progress_line_.enabled()) {
    // On a terminal the progress line leaves where the report went and what it found.
    std::cerr << report_written_line(result) << '\n';
  }
  const bool written =
      write_json([&](std::ostream& out) { write_run_summary_json(out, result, settings); });
  if (result.failed() || !written) return trouble_status(options_);
  if (!options_.exit_code) return 0;
  return result.any_flagged() ? difference_status : no_difference_status;
}

int ScriptOutput::fail(std::string_view message) {
  progress_line_.erase();
  std::cerr << report::toolname << ": " << message << '\n';
  write_json([&](std::ostream& out) { out << error_summary_json(message); });
  return trouble_status(options_);
}

bool ScriptOutput::write_json(const std::function<void(std::ostream&)>& write) {
  if (options_.json.empty()) return true;
  if (emptied_.valid()) {
    if (const std::string problem = emptied_.get(); !problem.empty()) {
      std::cerr << report::toolname << ": cannot write the summary to " << options_.json << ": "
                << problem << '\n';
      return false;
    }
  }
  std::ostream& out = options_.json == "-" ? std::cout : json_file_;
  write(out);
  out.flush();
  if (out) return true;
  std::cerr << report::toolname << ": cannot write the summary to " << options_.json << '\n';
  return false;
}

}  // namespace app
