#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/client_process.h"

// Opens workbooks with Gnumeric's ssconvert, a second spreadsheet application that reads what
// we write and computes its formulas.
namespace gnumeric {

// The text a test passes to GTEST_SKIP when ssconvert cannot be found on PATH.
inline constexpr const char* kNotInstalled = "Gnumeric (ssconvert) not installed";

// Whether an executable `ssconvert` is on PATH.
bool installed();

struct Converted {
  std::map<std::string, clients::CsvRows> sheets;  // values as displayed, by sheet title
  // What ssconvert said while reading, less what it says of files that Excel writes too (it
  // does not know table parts); one message per line.
  std::vector<std::string> complaints;
};

// Converts every sheet of `xlsx` to CSV (UTF-8, comma-separated, values as displayed) with
// ssconvert, every formula recalculated. Killed after
// `time_limit`. Throws clients::Error when ssconvert is missing, fails, times out or writes no
// CSV.
Converted sheets_as_csv(const std::filesystem::path& xlsx,
                        std::chrono::seconds time_limit = std::chrono::seconds(120));

}  // namespace gnumeric
