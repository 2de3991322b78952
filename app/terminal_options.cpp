/*
 * Registers options with CLI11, refuses combinations that cannot work together and copies values
 * on to the run request. Parsing fills the bound structs, so the check and the copy have meaning
 * only after it. The text dump goes another way: book_text_command scans the raw arguments and,
 * when --text is among them, parses them with a small parser of its own.
 */
#include "app/terminal_options.h"

#include <string_view>

#include "app/book_text.h"

namespace app {

void add_terminal_options(CLI::App& app, TerminalOptions& options) {
  // A flag, so that it never takes the next argument (the book's path) for its value.
  app.add_flag("--summary", options.summary,
               "Print a summary on standard output: the counts and the first flagged rows of "
               "each pair (--summary=all: every flagged row)")
      ->check(CLI::Validator(
          [](const std::string& value) {
            // CLI11 takes an empty string as valid and any other as the error message. A bare
            // --summary arrives here as "true".
            return value == "true" || value == "all" ? std::string() : "'" + value + "' is not all";
          },
          ""));
  app.add_flag("--no-report", options.no_report,
               "Compare and summarise (--summary, --json, --exit-code) without writing a report");
  app.add_option("--label-left", options.label_left,
                 "Name the left workbook TEXT in the report and the summaries instead of its path")
      ->option_text("TEXT");
  app.add_option("--label-right", options.label_right,
                 "Name the right workbook TEXT in the report and the summaries instead of its path")
      ->option_text("TEXT");
  app.add_option("--text", options.text_book,
                 "Print every worksheet of BOOK as lines of text (for git diff) and exit")
      ->option_text("BOOK");
}

void add_csv_options(CLI::App& app, xlsx::CsvOptions& options) {
  app.add_option("--encoding", options.encoding,
                 "Encoding of .csv and .tsv books, by any name iconv knows (e.g. cp932, utf-8); "
                 "without it UTF-8 or CP932 is detected")
      ->option_text("NAME");
  app.add_option("--delimiter", options.delimiter,
                 "Field separator of .csv and .tsv books, one character or \\t (default: a "
                 "comma, a tab for .tsv)")
      ->option_text("CHAR")
      ->transform([](std::string text) {
        // The typed \t is two characters, a backslash and a t, so it must be turned into a tab
        // before the length check, which would refuse it. That check counts bytes: an empty value
        // and a character of several UTF-8 bytes are both refused.
        if (text == "\\t" || text == "tab") return std::string("\t");
        if (text.size() != 1 || text == "\"" || text == "\n" || text == "\r") {
          throw CLI::ValidationError("--delimiter",
                                     "'" + text +
                                         "' cannot separate fields: give one character other than "
                                         "a quote or a line break");
        }
        return text;
      });
}

void check_terminal_options(const CLI::App& app, const TerminalOptions& options,
                            const ScriptOptions& script) {
  // count() tells whether --output was given on the command line, so a default path would not trip
  // this. get_option throws when the option was never added.
  if (options.no_report && app.get_option("--output")->count() > 0) {
    throw CLI::ValidationError("--no-report", "there is no report to write to --output");
  }
  // With "-" the JSON goes to standard output, where the summary's lines would spoil it for a
  // program that parses it.
  if (!options.summary.empty() && script.json == "-") {
    throw CLI::ValidationError("--summary", "cannot share standard output with --json -");
  }
}

void apply_terminal_options(const TerminalOptions& options, job::RunRequest& request) {
  request.no_report = options.no_report;
  request.label_left = options.label_left;
  request.label_right = options.label_right;
}

std::optional<int> book_text_command(int argc, char** argv) {
  bool asked = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // What follows "--" is positional, so a book named --text there does not ask for the filter.
    if (arg == "--") break;
    asked = asked || arg == "--text" || arg.starts_with("--text=");
  }
  if (!asked) return std::nullopt;
  // This parser knows just --text and its own help, so another option next to --text is a usage
  // error.
  CLI::App app{"Prints every worksheet of BOOK as lines of text, for git diff"};
  std::string book;
  app.add_option("--text", book, "The workbook")->required()->option_text("BOOK");
  try {
    app.name(argv[0]);
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help also arrives as a ParseError; exit() prints the help and returns 0. For
    // real errors it prints the message and returns a CLI11 code of 100 or more, which becomes 2.
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  }
  return book_text_main(book);
}

}  // namespace app
