#include "job/command_line.h"

#include <CLI/CLI.hpp>
#include <ctime>
#include <exception>
#include <iostream>
#include <string>

#include "job/default_output_path.h"
#include "job/run.h"
#include "job/run_log.h"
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
  app.add_option("path", path, "Required string argument of file path")->required();
  app.add_option("sname1", sname1, "Required string argument of sheet name(1st)")->required();
  app.add_option("sname2", sname2, "Required string argument of sheet name(2nd)")->required();
  app.add_option("--threshold,-t", threshold, "Thresholdis float value as an optional argument");
  app.add_option("--output,-o", output, "Output file path");
  app.add_option("--diffcols,-d", diffcols, "Compare farget columns string");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);  // usage or help, then the parser's own status; nothing is logged
  }

  dlog("-, --- start");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string sname = output.empty() ? default_output_path(path, local, threshold) : output;

  try {
    const std::string result = velmora(sname, path, sname1, sname2, threshold, diffcols);
    // An error text is a failed run: it is shown and turned into a failure status.
    if (result.starts_with("e: ")) {
      std::cerr << result << '\n';
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    // One line, whatever the message holds, so the diagnostic stays readable in a shell.
    std::string what = e.what();
    for (char& c : what) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    std::cerr << report::toolname << ": " << what << '\n';
  } catch (...) {
    std::cerr << report::toolname << ": the comparison failed\n";
  }
  return 1;
}

}  // namespace job
