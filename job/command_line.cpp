/*
 * Turns the program's arguments into a comparison request, runs it and maps each outcome to an
 * exit status. Parsing comes first, and its errors leave before anything is logged. Then the
 * script output object is set up, and from there on both the result of the run and any exception
 * go through it, so that it decides the final status.
 */
#include "job/command_line.h"

#include <CLI/CLI.hpp>
#include <ctime>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "job/default_output_path.h"
#include "job/run.h"
#include "job/run_log.h"
#include "job/script_output.h"
#include "report/constants.h"

namespace job {

int command_line_main(int argc, char** argv) {
  CLI::App app{std::string(report::toolname) + " <path> <sheet name(1st)> <sheet name(2nd)>"};
  std::string path;
  std::string sname1;
  std::string sname2;
  double threshold = 0.1;
  std::string output;
  std::string diffcols;
  std::string right_book;
  bool all_sheets = false;
  app.add_option("path", path, "Required string argument of file path")->required();
  // Not marked as required in the parser, because --all-sheets rules the names out; their presence
  // is checked after parsing instead.
  CLI::Option* first =
      app.add_option("sname1", sname1, "Required string argument of sheet name(1st)");
  CLI::Option* second =
      app.add_option("sname2", sname2, "Required string argument of sheet name(2nd)");
  app.add_option("--threshold,-t", threshold, "Thresholdis float value as an optional argument");
  app.add_option("--output,-o", output, "Output file path");
  app.add_option("--diffcols,-d", diffcols, "Compare farget columns string");
  CLI::Option* right = app.add_option(
      "--right-book,-b", right_book,
      "Read the right sheet (sname2) from this workbook; path and sname1 name the left one");
  CLI::Option* all = app.add_flag(
      "--all-sheets,-a", all_sheets,
      "With --right-book: compare every worksheet of path with the one of the same title in the "
      "right book (no sheet names then)");
  // The parser enforces these rules itself: -a without -b is an error, and so is -a together with
  // a sheet name.
  all->needs(right);
  first->excludes(all);
  second->excludes(all);
  ScriptOptions script;
  add_script_options(app, script);
  try {
    app.parse(argc, argv);
    // The sheet names are required unless every sheet is compared.
    if (!all_sheets) {
      // Thrown inside the try block, so a missing name takes the same path as the parser's own
      // errors.
      if (first->count() == 0) throw CLI::RequiredError(first->get_name());
      if (second->count() == 0) throw CLI::RequiredError(second->get_name());
    }
  } catch (const CLI::ParseError& e) {
    return parse_error_status(app, e);  // usage, help or version; nothing is logged
  }
  // Optional because construction can throw and has its own handler, while the object is still
  // needed by the later try block.
  std::optional<ScriptOutput> out;
  try {
    out.emplace(script, std::vector<std::string>{path, right_book, output});
  } catch (const std::exception& e) {
    std::cerr << report::toolname << ": " << e.what() << '\n';
    // No output object exists at this point, so the status is worked out from the options alone.
    return ScriptOutput::trouble_status(script);
  }

  dlog("-, --- start");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // An output path given by the user is taken as it is; otherwise one is derived from the left
  // book's path, the local time and the threshold.
  const std::string sname = output.empty() ? default_output_path(path, local, threshold) : output;

  try {
    RunRequest request;
    request.sname = sname;
    request.fname = path;
    request.right_book = right_book;
    request.sname1 = sname1;
    request.sname2 = sname2;
    request.all_sheets = all_sheets;
    request.threshold = threshold;
    request.colsstr = diffcols;
    RunMemory memory;
    // An error text is a failed run: it is shown and turned into a failure status.
    return out->finish(run_comparison(request, memory, out->progress(), out->cells()),
                       {threshold, diffcols});
  } catch (const std::exception& e) {
    // One line, whatever the message holds, so the diagnostic stays readable in a shell.
    std::string what = e.what();
    for (char& c : what) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    return out->fail(what);
  } catch (...) {
    // Catches what doesn't derive from std::exception, so that such a failure also ends in a
    // status instead of terminating the program.
    return out->fail("the comparison failed");
  }
}

}  // namespace job
