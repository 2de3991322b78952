#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/compare_arguments.h"
#include "app/default_output_path.h"
#include "app/heap_pages.h"
#include "app/script_output.h"
#include "app/terminal_options.h"
#include "app/terminal_summary.h"
#include "job/run.h"
#include "job/run_log.h"
#include "matching/compare_options.h"
#include "matching/table_align.h"
#include "report/constants.h"

namespace app {
namespace {

// The arguments after the program name, last first, as CLI11 takes them. CLI11 reads "--name="
// as "--name" waiting for the next argument; GNU getopt and the usual parsers read it as the
// empty value, which scripts rely on when they write --diffcols="$COLS". So such an argument, for
// an option that takes a value, becomes the option and an empty argument. Arguments after "--"
// are positionals and stay.
std::vector<std::string> arguments_last_first(const CLI::App& app, int argc, char** argv) {
  std::vector<std::string> args;
  bool positionals_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") positionals_only = true;
    const bool empty_value = !positionals_only && arg.size() > 3 && arg.starts_with("--") &&
                             arg.find('=') == arg.size() - 1;
    const CLI::Option* option =
        empty_value ? app.get_option_no_throw(std::string(arg.substr(0, arg.size() - 1))) : nullptr;
    if (option != nullptr && option->get_type_size() > 0) {
      args.emplace_back(arg.substr(0, arg.size() - 1));
      args.emplace_back();
    } else {
      args.emplace_back(arg);
    }
  }
  std::reverse(args.begin(), args.end());
  return args;
}

// A threshold must be a number: CLI11 alone would read an empty text as 0.
std::string real_number_error(const std::string& text) {
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
      std::isnan(value)) {
    return "'" + text + "' is not a number";
  }
  return {};
}

// A key text must name at least one column in the target-column notation.
std::string key_columns_error(const std::string& text) {
  if (text.empty()) return {};  // --key="$COLS" with nothing in it: no key
  try {
    matching::parse_key_columns(text);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace

int command_line_main(int argc, char** argv) {
  // `velmora --text BOOK`, git's textconv filter, is a command of its own.
  if (const std::optional<int> status = book_text_command(argc, argv)) return *status;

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
  CLI::Option* first =
      app.add_option("sname1", sname1, "Required string argument of sheet name(1st)");
  CLI::Option* second =
      app.add_option("sname2", sname2, "Required string argument of sheet name(2nd)");
  app.add_option("--threshold,-t", threshold, "Thresholdis float value as an optional argument")
      ->check(CLI::Validator(real_number_error, ""));
  app.add_option("--output,-o", output, "Output file path");
  app.add_option("--diffcols,-d", diffcols, "Compare farget columns string");
  CLI::Option* right = app.add_option(
      "--right-book,-b", right_book,
      "Read the right sheet (sname2) from this workbook; path and sname1 name the left one");
  CLI::Option* all = app.add_flag(
      "--all-sheets,-a", all_sheets,
      "With --right-book: compare every worksheet of path with the one of the same title in the "
      "right book (no sheet names then)");
  all->needs(right);
  first->excludes(all);
  second->excludes(all);
  // Header rows and keys.
  matching::CompareOptions options;
  app.add_option("--header-rows,-H", options.header_rows,
                 "The first N rows of each sheet are header rows: header row i pairs with header "
                 "row i, and the last one names the columns")
      ->check(CLI::NonNegativeNumber);
  app.add_option(
         "--key,-k", options.key_text,
         "Pair rows by the key columns COLS (as in --diffcols: A, A,C, B:D) wherever they "
         "stand; steps follow the left sheet and moved rows are marked. Duplicate keys: the "
         "k-th left row with a key pairs with the k-th right row with it, the extra ones "
         "are one-sided. Rows whose key cells are all empty pair by the default rule among "
         "themselves")
      ->type_name("COLS")
      ->check(CLI::Validator(key_columns_error, ""));
  // Columns.
  app.add_flag("--match-columns,-m", options.match_columns,
               "Pair columns by the texts of the last header row (--header-rows, 1 unless "
               "given) instead of by letter: equal texts first, then similar ones; the blocks "
               "of the detail sheet follow one column order, and a column only one sheet has "
               "is listed once instead of flagging every row. --diffcols, --key and "
               "--ignore-columns name the left sheet's columns");
  // What counts as a difference.
  matching::CompareArguments compare;
  add_compare_options(app, compare);
  ScriptOptions script;
  add_script_options(app, script);
  TerminalOptions terminal;
  add_terminal_options(app, terminal);
  xlsx::CsvOptions csv;
  add_csv_options(app, csv);
  try {
    app.name(argv[0]);  // the usage line names the program as it was started
    app.parse(arguments_last_first(app, argc, argv));
    // The sheet names are required unless every sheet is compared.
    if (!all_sheets) {
      if (first->count() == 0) throw CLI::RequiredError(first->get_name());
      if (second->count() == 0) throw CLI::RequiredError(second->get_name());
    }
    check_terminal_options(app, terminal, script);
    options = compare_options(compare, diffcols, options);
  } catch (const CLI::ParseError& e) {
    return parse_error_status(app, e);  // usage, help or version; nothing is logged
  }
  std::optional<ScriptOutput> out;
  try {
    out.emplace(script, std::vector<std::string>{path, right_book, output});
  } catch (const std::exception& e) {
    std::cerr << report::toolname << ": " << e.what() << '\n';
    return ScriptOutput::trouble_status(script);
  }

  // Without a report the books are freed as soon as the comparison ends: time, not the peak, is
  // what such a run is for.
  if (terminal.no_report) prefer_huge_pages();
  job::dlog("-, --- start");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The default name never replaces a report already there (two runs in one second); -o does.
  const std::string sname = terminal.no_report ? std::string()
                            : output.empty()
                                ? unused_path(default_output_path(path, local, threshold))
                                : output;

  try {
    job::RunRequest request;
    request.sname = sname;
    request.fname = path;
    request.right_book = right_book;
    request.sname1 = sname1;
    request.sname2 = sname2;
    request.all_sheets = all_sheets;
    request.threshold = threshold;
    request.colsstr = diffcols;
    if (!options.key_text.empty())
      options.key_columns = matching::parse_key_columns(options.key_text);
    request.options = options;
    apply_terminal_options(terminal, request);
    request.csv = csv;
    job::RunMemory memory;
    const report::CellListing cells =
        terminal.summary.empty() ? out->cells() : report::CellListing::differing;
    const job::RunResult result = job::run_comparison(request, memory, out->progress(), cells);
    // An error text is a failed run: it is shown and turned into a failure status.
    const int status = out->finish(result, {threshold, diffcols, options});
    if (!terminal.summary.empty() && !result.failed()) {
      std::cout << terminal_summary(result, standard_output_layout(terminal.summary == "all"));
      std::cout.flush();
    }
    return status;
  } catch (const std::exception& e) {
    // One line, whatever the message holds, so the diagnostic stays readable in a shell.
    std::string what = e.what();
    for (char& c : what) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    return out->fail(what);
  } catch (...) {
    return out->fail("the comparison failed");
  }
}

}  // namespace app
