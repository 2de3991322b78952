#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Runs the built velmora program as a user would, for the end-to-end tests.
namespace e2e {

struct ProgramResult {
  int status = -1;    // exit status; -1 when the program did not exit normally
  std::string out;    // standard output
  std::string err;    // standard error
  long peak_kib = 0;  // the program's peak resident memory, in KiB
};

// Runs `program` with `args` in the working directory `cwd`, with TMPDIR set to `tmpdir` so the
// run log lands in the test's own folder. Waits for it to end.
ProgramResult run_program(const std::filesystem::path& program,
                          const std::vector<std::string>& args, const std::filesystem::path& cwd,
                          const std::filesystem::path& tmpdir);

// The messages of the run log in `tmpdir`, without the time and line-number fields. Fails the
// calling test (ADD_FAILURE) for a line that does not have the log's form.
std::vector<std::string> log_messages(const std::filesystem::path& tmpdir);

// The whole content of `file`; empty when it cannot be read.
std::string slurp(const std::filesystem::path& file);

// `arg` quoted for a POSIX shell: in single quotes, each single quote written as '\''.
std::string shell_quoted(const std::string& arg);

// A fresh, empty folder under the system's temporary directory, named after the running test.
std::filesystem::path fresh_folder(const std::string& tag);

}  // namespace e2e
