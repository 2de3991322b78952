#include "tests/support/gnumeric.h"

#include <sstream>

namespace gnumeric {
namespace {

namespace fs = std::filesystem;

// Gnumeric reports every table part, which Excel's own files carry as well, on two lines.
std::vector<std::string> complaints_in(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream lines(log);
  bool after_table_part = false;
  for (std::string line; std::getline(lines, line);) {
    const bool continuation = after_table_part && line == "\tworksheet";
    after_table_part = line.starts_with("Unexpected element 'tableParts'");
    if (after_table_part || continuation || line.empty()) continue;
    out.push_back(line);
  }
  return out;
}

}  // namespace

bool installed() { return clients::on_path("ssconvert"); }

Converted sheets_as_csv(const fs::path& xlsx, std::chrono::seconds limit) {
  if (!installed()) throw clients::Error(kNotInstalled);
  clients::TempDir tmp("ssconvert");
  const fs::path out = tmp.path() / "out";
  fs::create_directory(out);
  const fs::path log = tmp.path() / "ssconvert.log";
  // One file per sheet, named after the sheet (%s); values as their number formats show them
  // (the plain CSV exporter writes raw numbers and dates in a format of its own).
  const int status = clients::run(
      {"ssconvert", "--recalc", "--export-file-per-sheet",
       "--export-type=Gnumeric_stf:stf_assistant", "--export-options=format=preserve separator=,",
       xlsx.string(), (out / "book-%s.csv").string()},
      log, limit);
  Converted converted;
  converted.sheets = clients::sheets_in(out, "book-");
  converted.complaints = complaints_in(clients::read_all(log));
  if (status != 0 || converted.sheets.empty()) {
    throw clients::Error("ssconvert wrote no CSV for " + xlsx.string() + " (exit status " +
                         std::to_string(status) + "): " + clients::read_all(log));
  }
  return converted;
}

}  // namespace gnumeric
