#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "app/script_output.h"
#include "job/run.h"
#include "xlsx/read/csv_reader.h"

namespace app {

// The command line's options for a person at a terminal and for git.
struct TerminalOptions {
  std::string summary;  // empty for none, "true" for a screenful per pair, "all" for everything
  bool no_report = false;
  std::string label_left;
  std::string label_right;
  std::string text_book;  // --text: only listed in the help; book_text_command() runs it
};

// Adds --summary, --no-report, --label-left, --label-right and --text to `app`, whose --output
// option must exist already.
void add_terminal_options(CLI::App& app, TerminalOptions& options);

// Refuses, as the parser refuses a usage error, what cannot go together: --no-report with
// --output, --summary with the JSON summary on standard output too. Throws CLI::ValidationError.
void check_terminal_options(const CLI::App& app, const TerminalOptions& options,
                            const ScriptOptions& script);

// Adds --encoding and --delimiter, for books given as .csv or .tsv files, to `app`.
void add_csv_options(CLI::App& app, xlsx::CsvOptions& options);

// Passes the options to the run.
void apply_terminal_options(const TerminalOptions& options, job::RunRequest& request);

// A command line that asks for --text BOOK is a text filter of its own, with no other option:
// runs it and returns its exit status. Returns nothing for any other command line.
std::optional<int> book_text_command(int argc, char** argv);

}  // namespace app
