#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/client_process.h"

// Opens workbooks in a headless LibreOffice, so tests can check that a real spreadsheet
// application reads what we write and computes its formulas.
namespace soffice {

// The text a test passes to GTEST_SKIP when soffice cannot be found on PATH.
inline constexpr const char* kNotInstalled = "LibreOffice not installed";

using CsvRows = clients::CsvRows;
using Error = clients::Error;

// Whether an executable `soffice` is on PATH.
bool installed();

// Converts every sheet of `xlsx` to CSV (UTF-8, comma-separated, values as displayed) with a
// headless LibreOffice and returns the rows by sheet title. LibreOffice is told to recalculate
// every formula on load: by default it shows the cached values a file carries, and the tests
// are after what it computes. Each call runs with its own temporary user profile, so parallel
// calls do not collide, and is killed after `time_limit`. Throws Error when soffice is missing,
// fails, times out or writes no CSV.
std::map<std::string, CsvRows> sheets_as_csv(
    const std::filesystem::path& xlsx, std::chrono::seconds time_limit = std::chrono::seconds(120));

}  // namespace soffice
