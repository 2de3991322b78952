#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Opens workbooks in a headless LibreOffice, so tests can check that a real spreadsheet
// application reads what we write and computes its formulas.
namespace soffice {

// The text a test passes to GTEST_SKIP when soffice cannot be found on PATH.
inline constexpr const char* kNotInstalled = "LibreOffice not installed";

// One sheet's computed values as CSV rows of displayed texts.
using CsvRows = std::vector<std::vector<std::string>>;

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Whether an executable `soffice` is on PATH.
bool installed();

// Converts every sheet of `xlsx` to CSV (UTF-8, comma-separated, values as displayed) with a
// headless LibreOffice that recalculates the workbook, and returns the rows by sheet title.
// Each call runs with its own temporary user profile, so parallel calls do not collide, and is
// killed after `time_limit`. Throws Error when soffice is missing, fails, times out or writes no
// CSV.
std::map<std::string, CsvRows> sheets_as_csv(
    const std::filesystem::path& xlsx, std::chrono::seconds time_limit = std::chrono::seconds(120));

// Parses CSV text (RFC 4180 quoting, fields may span lines).
CsvRows parse_csv(const std::string& text);

}  // namespace soffice
