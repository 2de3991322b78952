#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// What the helpers that open workbooks in real spreadsheet applications share: a scratch folder,
// running a program with a time limit, and reading the CSV files the applications write.
namespace clients {

// One sheet's values as CSV rows of displayed texts.
using CsvRows = std::vector<std::vector<std::string>>;

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A temporary folder removed with everything in it when the object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& tag);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Whether an executable `program` is on PATH.
bool on_path(const std::string& program);

// Runs argv with stdout and stderr sent to `log`, killing its process group after `limit`.
// Returns the exit status. Throws Error when the program cannot be started or does not finish.
int run(const std::vector<std::string>& args, const std::filesystem::path& log,
        std::chrono::seconds limit);

std::string read_all(const std::filesystem::path& path);

// Parses CSV text (RFC 4180 quoting, fields may span lines).
CsvRows parse_csv(const std::string& text);

// The CSV files "<prefix><sheet title>.csv" in `folder`, parsed, by sheet title.
std::map<std::string, CsvRows> sheets_in(const std::filesystem::path& folder,
                                         const std::string& prefix);

}  // namespace clients
