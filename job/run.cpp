#include "job/run.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "job/failure_reason.h"
#include "job/output_path_check.h"
#include "job/progress_meter.h"
#include "job/run_log.h"
#include "matching/target_columns.h"
#include "matching/text_form.h"
#include "report/column_widths.h"
#include "report/detail_sheet.h"
#include "report/report_workbook.h"
#include "report/summary_sheet.h"
#include "report/table_rows.h"
#include "xlsx/model/cell_ref.h"
#include "xlsx/model/error.h"
#include "xlsx/read/book_reader.h"
#include "xlsx/read/reader.h"

namespace job {
namespace {

double wall_clock_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A text in double quotes, so that leading and trailing spaces show; a quote or backslash inside
// is escaped with a backslash.
std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The target-column settings and the note text. A text that does not parse is logged and the
// run goes on with what the settings then hold.
// Returns a warning naming the offending piece when the text does not parse, else empty.
std::string set_columns(matching::TargetColumns& columns, const std::string& colsstr) {
  bool ok = false;
  std::string error;
  try {
    ok = matching::set_target_columns(columns, colsstr, &error);
  } catch (const std::exception& e) {
    ok = false;
    error = e.what();
  }
  columns.diffstr2 = "target_columns=\"" + colsstr + "\"";
  if (ok) return {};
  dlog("e, invalid target columns string, " + colsstr);
  return "target columns " + quoted_text(colsstr) + " not understood (" + error +
         "); the rows are aligned on every column";
}

// The titles of `book` in workbook order, each quoted, for a message about a title not found.
std::string quoted_titles(const xlsx::Workbook& book) {
  std::string out;
  for (const std::string& title : book.sheet_titles()) {
    if (!out.empty()) out += ", ";
    out += quoted_text(title);
  }
  return out.empty() ? std::string("none") : out;
}

// Why a sheet lookup failed: each title not found, with the titles its book holds.
std::string missing_sheet_reason(const std::string& title, const std::string& path,
                                 const xlsx::Workbook& book) {
  return "no sheet " + quoted_text(title) + " in " + path + " (its sheets: " + quoted_titles(book) +
         ")";
}

// The comparison settings that were given, as the argument line adds them
// (", -H 1, -k A,C, --tolerance 0.01, --ignore-case").
std::string compare_option_arguments(const matching::CompareOptions& options) {
  std::string text;
  // Header rows and keys.
  if (options.header_rows > 0) text += ", -H " + std::to_string(options.header_rows);
  if (options.keyed()) text += ", -k " + options.key_text;
  if (options.match_columns) text += ", -m";
  // What counts as a difference.
  if (options.tolerance_abs) {
    text += ", --tolerance " + matching::real_text(*options.tolerance_abs);
    if (options.tolerance_rel) text += "," + matching::real_text(*options.tolerance_rel);
  }
  if (options.ignore_case) text += ", --ignore-case";
  if (options.ignore_space) text += ", --ignore-space";
  if (!options.ignored_columns.empty())
    text += ", --ignore-columns " + options.ignored_columns_text;
  if (options.formulas) text += ", --formulas";
  return text;
}

// The two books of a run, read at the same time; the right one only when it is named. `error`
// holds the run's error text when either cannot be opened (the log says which and why).
struct BooksRead {
  xlsx::Workbook left;
  xlsx::Workbook right;
  std::string error;
  std::string reason;  // the reader's reason for the error
};

BooksRead read_books(const std::string& fname, const std::string& right_book,
                     const xlsx::CsvOptions& csv, xlsx::ReadOptions options) {
  BooksRead books;
  // Two versions of a book mostly hold the same texts: the two books keep them once between them.
  if (options.texts_once && !right_book.empty()) {
    options.shared_texts = std::make_shared<xlsx::TextPool>();
  }
  // One budget for the cell text of both books: a run holds no more for reading a book twice.
  xlsx::ReadLimits limits;
  limits.shared_text = std::make_shared<xlsx::TextBudget>(limits.cell_text_bytes);
  std::exception_ptr left_failure, right_failure;
  {
    std::jthread right_reader;
    if (!right_book.empty()) {
      right_reader = std::jthread([&] {
        try {
          books.right = xlsx::read_book(right_book, csv, limits, options);
        } catch (...) {
          right_failure = std::current_exception();
        }
      });
    }
    try {
      books.left = xlsx::read_book(fname, csv, limits, options);
    } catch (...) {
      left_failure = std::current_exception();
    }
  }
  for (const auto& [failure, name] :
       {std::pair{left_failure, &fname}, {right_failure, &right_book}}) {
    if (!failure) continue;
    books.reason = failure_reason(failure);
    dlog("e, 指定されたファイル（" + *name + "）が開けませんでした");
    dlog("e, " + books.reason);
    books.error = "e: 指定されたファイルを開けませんでした";
    return books;
  }
  if (!right_book.empty()) report::match_right_book_colors(books.left, books.right);
  return books;
}

// What a saved run leaves to free: the report is destroyed before the books its detail rows read
// (members go in reverse order).
struct Leftovers {
  BooksRead books;
  xlsx::Workbook report;
};

// Freeing the input books' millions of cells one by one takes a noticeable while after the save:
// a thread of its own does it, so the caller has its result at once, and a process that ends
// first leaves the memory to the system. A thread that cannot start frees them here, before the
// caller hears of the saved report; the report is saved either way.
void free_in_background(std::unique_ptr<Leftovers> leftovers) {
  try {
    std::thread([leftovers = std::move(leftovers)]() mutable { leftovers.reset(); }).detach();
  } catch (const std::system_error&) {
    // The closure that held the leftovers is gone with the thread that never started.
  }
}

// Every formula cell of the book shows its formula text instead of its value.
void show_formula_texts(xlsx::Workbook& book) {
  for (std::size_t i = 0; i < book.sheet_count(); ++i) {
    xlsx::Worksheet& sheet = book.sheet(i);
    for (const xlsx::FormulaText& f : sheet.formula_texts()) sheet.set_value(f.row, f.col, f.text);
    sheet.formula_texts() = {};
  }
}

// Whether some column of sheets `cmax` wide takes part in the comparison.
bool leaves_columns(const matching::TargetColumns& columns, const matching::CompareOptions& options,
                    int cmax) {
  for (int c = 1; c <= cmax; ++c) {
    if ((columns.aligns_on(c) || columns.flags_on(c)) && options.compares(c)) return true;
  }
  return false;
}

// Whether each part of the target columns that is on names a column of a left sheet `cmax`
// wide: with columns matched by their headers the letters are the left sheet's, and a part
// naming none of its columns would leave that part nothing to compare.
bool names_left_columns(const matching::TargetColumns& columns, int cmax) {
  auto names_one = [cmax](const std::string& text, const std::vector<int>& cols) {
    return text.empty() || (!cols.empty() && cols.front() <= cmax);
  };
  return names_one(columns.diffstr, columns.diffcols) &&
         names_one(columns.diffstr3, columns.diffcols2);
}

// The warning of a sheet whose formula cells compare as empty for want of a stored value.
std::string uncalculated_warning(const std::string& book, const xlsx::Worksheet& sheet) {
  const xlsx::UncalculatedFormulas& u = sheet.uncalculated_formulas();
  return book + ", sheet " + sheet.title() + ": " + std::to_string(u.count) + " formula cell" +
         (u.count == 1 ? " has" : "s have") + " no stored value (the first is " +
         xlsx::column_letters(u.first.col) + std::to_string(u.first.row) +
         ") and compare as empty; compare the formulas with --formulas, or recalculate the " +
         "workbook and save it";
}

// The run itself: returns the result text, adds one summary per compared pair to result.pairs
// and sets result.reason, result.save_failure and result.warnings.
std::string run(const RunRequest& request, RunMemory& memory, const RunProgress& progress,
                report::CellListing cells, RunResult& result);

}  // namespace

std::string velmora(const RunRequest& request, RunMemory& memory, const RunProgress& progress) {
  return run_comparison(request, memory, progress).text;
}

RunResult run_comparison(const RunRequest& request, RunMemory& memory, const RunProgress& progress,
                         report::CellListing cells) {
  RunResult result;
  result.text = run(request, memory, progress, cells, result);
  if (result.failed()) result.pairs.clear();  // the pairs of a report that was never saved
  return result;
}

namespace {

std::string run(const RunRequest& request, RunMemory& memory, const RunProgress& progress,
                report::CellListing cells, RunResult& result) {
  std::vector<report::PairSummary>& summaries = result.pairs;
  const std::string& sname = request.sname;
  const std::string& fname = request.fname;
  const std::string& sname1 = request.sname1;
  const std::string& sname2 = request.sname2;
  const double threshold = request.threshold;
  const bool two_books = !request.right_book.empty();
  const bool all_sheets = two_books && request.all_sheets;

  const double stm = wall_clock_seconds();
  std::string argument_line = "-, " + fname;
  if (two_books) argument_line += ", " + request.right_book;
  if (all_sheets) {
    argument_line += ", *";
  } else {
    argument_line += ", " + sname1 + ", " + sname2;
  }
  dlog(argument_line + ", " + matching::real_text(threshold) + ", " + sname +
       compare_option_arguments(request.options));

  // Before anything is read: no input book is ever overwritten, and a device or a pipe is never
  // replaced by a file. A run without a report writes nothing.
  switch (request.no_report ? OutputPathProblem::none
                            : check_output_path(sname, {fname, request.right_book})) {
    case OutputPathProblem::is_input:
      dlog("e, 出力先（" + sname + "）が入力ファイルと同じです");
      return "e: 出力先が入力ファイルと同じです";
    case OutputPathProblem::not_regular:
      dlog("e, 出力先（" + sname + "）が通常のファイルではありません");
      return "e: 出力先が通常のファイルではありません";
    case OutputPathProblem::none:
      break;
  }
  if (std::string problem = output_folder_problem(sname); !problem.empty()) {
    dlog("e, 指定されたファイル（" + sname + "）に保存できませんでした");
    dlog("e, " + problem);
    result.reason = std::move(problem);
    return "e: 指定されたファイルに保存できませんでした";
  }

  if (std::string warning = set_columns(memory.columns, request.colsstr); !warning.empty()) {
    result.warnings.push_back(std::move(warning));
  }
  const matching::TargetColumns& columns = memory.columns;

  // Where the report names the workbook, it names both books of a two-book run, by their labels
  // when the caller gives them.
  const std::string left_name = request.label_left.empty() ? fname : request.label_left;
  const std::string right_name = !request.label_right.empty() ? request.label_right
                                 : two_books                  ? request.right_book
                                                              : fname;
  const std::string book_label =
      two_books || left_name != right_name ? "(L) " + left_name + "  (R) " + right_name : left_name;

  const matching::CompareOptions& options = request.options;
  // Declared before the report, whose detail rows refer to its sheets: on every way out the report
  // is destroyed first.
  BooksRead books =
      read_books(fname, request.right_book, request.csv,
                 // A run without a report holds the books only while it compares them: it reads
                 // faster without keeping their texts once.
                 {.formula_texts = options.formulas, .texts_once = !request.no_report});
  if (!books.error.empty()) {
    result.reason = books.reason;
    return books.error;
  }
  if (options.formulas) {
    show_formula_texts(books.left);
    if (two_books) show_formula_texts(books.right);
  }
  const xlsx::Workbook& left = books.left;
  const xlsx::Workbook& right = two_books ? books.right : books.left;
  // The report exists in memory only until the save; every earlier way out leaves no file.
  report::ReportWorkbook twb(left);
  xlsx::Worksheet& ws = twb.summary();

  std::vector<report::SheetPair> pairs;
  std::vector<std::string> left_only, right_only;
  if (all_sheets) {
    pairs = report::pairs_by_title(left, right, left_only, right_only);
    for (const report::SheetPair& pair : pairs) dlog("-, " + pair.left->title() + ", find ok");
    report::write_summary_head(ws, book_label, "（全シート）", "（全シート）");
    if (pairs.empty()) {
      dlog("e, " + std::string(no_common_sheet_error.substr(3)));
      result.reason = "no worksheet title is in both books (" + fname + ": " + quoted_titles(left) +
                      "; " + request.right_book + ": " + quoted_titles(right) + ")";
      dlog("e, " + result.reason);
      return std::string(no_common_sheet_error);
    }
  } else {
    report::write_summary_head(ws, book_label, sname1, sname2);
    int is_seek = 0;
    const xlsx::Worksheet* ws1 = left.find_sheet(sname1);
    if (ws1 != nullptr) {
      dlog("-, " + sname1 + ", find ok");
      ++is_seek;
    }
    const xlsx::Worksheet* ws2 = right.find_sheet(sname2);
    if (ws2 != nullptr) {
      dlog("-, " + sname2 + ", find ok");
      ++is_seek;
    }
    if (is_seek != 2) {
      dlog("e: 指定されたシートが存在しませんでした");
      std::string& reason = result.reason;
      if (ws1 == nullptr) reason = missing_sheet_reason(sname1, fname, left);
      if (ws2 == nullptr) {
        const std::string& right_path = two_books ? request.right_book : fname;
        // One book and two missing titles: its sheets are listed once.
        if (!reason.empty() && !two_books && sname1 != sname2) {
          reason = "no sheets " + quoted_text(sname1) + " and " + quoted_text(sname2) + " in " +
                   fname + " (its sheets: " + quoted_titles(left) + ")";
        } else if (reason.empty() || two_books) {
          reason += (reason.empty() ? "" : "; ") + missing_sheet_reason(sname2, right_path, right);
        }
      }
      dlog("e, " + reason);
      return "e: 指定されたシートが存在しませんでした";
    }
    pairs.push_back({ws1, ws2});
  }

  for (const report::SheetPair& pair : pairs) {
    // Columns matched by their headers are named by the left sheet's letters.
    const int cmax = options.match_columns ? report::gmax(*pair.left).second
                                           : std::max(report::gmax(*pair.left).second,
                                                      report::gmax(*pair.right).second);
    if (!leaves_columns(columns, options, cmax) ||
        (options.match_columns && !names_left_columns(columns, cmax))) {
      dlog("e, " + std::string(no_column_error.substr(3)) + "（" + pair.left->title() + "）");
      return std::string(no_column_error);
    }
  }
  std::vector<double> pair_rows;
  for (const report::SheetPair& pair : pairs) {
    pair_rows.push_back(report::gmax(*pair.left).first + report::gmax(*pair.right).first);
  }
  ProgressMeter meter(progress, std::move(pair_rows));
  meter.opened();

  std::vector<report::ResultRow> rows;
  bool uncalculated = false;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const report::SheetPair& pair = pairs[k];
    xlsx::Worksheet& tws = twb.add_detail_sheet(static_cast<int>(k) + 1);
    const std::string& title = tws.title();
    report::RunHooks hooks;
    hooks.log = [](std::string_view message, std::source_location where) { dlog(message, where); };
    hooks.cells = cells;
    hooks.stream_rows = true;
    hooks.summary_only = request.no_report;
    if (progress) {
      hooks.alignment = [&meter, k](double done, double total) { meter.aligned(k, done, total); };
    }
    report::PairSummary* built = nullptr;
    try {
      built = &summaries.emplace_back(report::cr_ws(tws, *pair.left, *pair.right, book_label,
                                                    pair.left->title(), pair.right->title(),
                                                    threshold, columns, hooks, options));
    } catch (const report::KeyColumnError& e) {
      dlog(std::string("e, ") + e.what());
      return std::string("e: ") + e.what();
    }
    report::PairSummary& summary = *built;
    summary.left = {left_name, pair.left->title()};
    summary.right = {right_name, pair.right->title()};
    // Formula cells compare by their text with --formulas; otherwise those without a stored
    // value compare as empty, which the user must hear of.
    if (!options.formulas) {
      summary.uncalculated_left = pair.left->uncalculated_formulas().count;
      summary.uncalculated_right = pair.right->uncalculated_formulas().count;
      const bool same_sheet = pair.left == pair.right;
      for (const auto& [sheet, book] :
           {std::pair{pair.left, &summary.left.book}, std::pair{pair.right, &summary.right.book}}) {
        if (sheet->uncalculated_formulas().count == 0) continue;
        if (same_sheet && sheet == pair.right) break;
        result.warnings.push_back(uncalculated_warning(*book, *sheet));
        dlog("-, warning: " + result.warnings.back());
        uncalculated = true;
      }
    }
    rows.push_back({title, pair.left->title(), pair.right->title(),
                    report::new_sheet_results(summary.flagged)});
  }

  const int n = static_cast<int>(rows.size());
  report::write_result_rows(ws, rows);
  report::write_summary_tail(ws, stm, threshold, columns.diffstr2, n, options);
  if (std::any_of(summaries.begin(), summaries.end(), [](const auto& s) { return s.moved > 0; })) {
    report::write_moved_note(ws, n);
  }
  if (uncalculated) report::write_uncalculated_note(ws, n);
  const int below_titles = report::write_unpaired_titles(ws, n, left_only, right_only);
  std::vector<report::OneSidedColumn> one_sided;
  for (std::size_t k = 0; k < summaries.size(); ++k) {
    for (const auto& [side, list] : {std::pair{true, &summaries[k].columns_only_left},
                                     std::pair{false, &summaries[k].columns_only_right}}) {
      for (const auto& [letters, name] : *list) {
        one_sided.push_back({rows[k].detail_title, side, letters, name});
      }
    }
  }
  report::write_one_sided_columns(ws, below_titles + (below_titles > 41 + n - 1 ? 1 : 0),
                                  one_sided);

  // The detail rows are made from the input books while the report is saved.
  pairs.clear();
  if (request.no_report) {
    // Everything the summaries say is known; only the rows would remain to be made and saved.
    dlog("-, no report written");
    free_in_background(std::make_unique<Leftovers>(std::move(books), twb.release()));
    meter.finished();
    return "";
  }
  try {
    xlsx::WriteProgress write_progress;
    if (progress) write_progress = [&meter](double f) { meter.saved(f); };
    twb.save(sname, write_progress);
  } catch (const xlsx::SaveError&) {
    // Only the file system's refusal is a failed save. Anything else that comes out of the save
    // (out of memory, a limit, an internal error while the detail rows were made) goes on to the
    // caller as the run's own failure, its reason intact.
    result.save_failure = current_failure_reason();
    dlog("e, 指定されたファイル（" + sname + "）に保存できませんでした");
    dlog("e, " + result.save_failure);
    return "e: 指定されたファイルに保存できませんでした";
  }
  dlog("-, " + sname + " に保存しました");
  free_in_background(std::make_unique<Leftovers>(std::move(books), twb.release()));
  meter.finished();
  return sname;
}

}  // namespace

}  // namespace job
