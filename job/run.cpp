#include "job/run.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "job/failure_reason.h"
#include "job/output_path_check.h"
#include "job/run_log.h"
#include "matching/target_columns.h"
#include "matching/text_form.h"
#include "report/column_widths.h"
#include "report/detail_sheet.h"
#include "report/report_workbook.h"
#include "report/summary_sheet.h"
#include "xlsx/model/cell_ref.h"
#include "xlsx/read/reader.h"

namespace job {
namespace {

// Shares of one run as the progress callback reports them: the alignment, then the save, which
// makes the detail rows as it writes them.
constexpr double opened_share = 0.05;
constexpr double detail_share = 0.35;

double wall_clock_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void report_progress(const RunProgress& progress, double fraction) {
  if (progress) progress(fraction);
}

// The target-column settings and the note text. A text that does not parse is logged and the
// run goes on with what the settings then hold.
void set_columns(matching::TargetColumns& columns, const std::string& colsstr) {
  bool ok = false;
  try {
    ok = matching::set_target_columns(columns, colsstr);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) dlog("e, invalid target columns string, " + colsstr);
  columns.diffstr2 = "target_columns=\"" + colsstr + "\"";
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
                     const xlsx::ReadOptions& options) {
  BooksRead books;
  std::exception_ptr left_failure, right_failure;
  {
    std::jthread right_reader;
    if (!right_book.empty()) {
      right_reader = std::jthread([&] {
        try {
          books.right = xlsx::read_workbook(right_book, {}, options);
        } catch (...) {
          right_failure = std::current_exception();
        }
      });
    }
    try {
      books.left = xlsx::read_workbook(fname, {}, options);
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

// The comparison settings that were given, for the argument line: ", --tolerance 0.01, ...".
std::string compare_arguments(const matching::CompareOptions& options) {
  std::string out;
  // What counts as a difference.
  if (options.tolerance_abs) {
    out += ", --tolerance " + matching::real_text(*options.tolerance_abs);
    if (options.tolerance_rel) out += "," + matching::real_text(*options.tolerance_rel);
  }
  if (options.ignore_case) out += ", --ignore-case";
  if (options.ignore_space) out += ", --ignore-space";
  if (!options.ignored_columns.empty()) out += ", --ignore-columns " + options.ignored_columns_text;
  if (options.formulas) out += ", --formulas";
  return out;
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

// The warning of a sheet whose formula cells compare as empty for want of a stored value.
std::string uncalculated_warning(const std::string& book, const xlsx::Worksheet& sheet) {
  const xlsx::UncalculatedFormulas& u = sheet.uncalculated_formulas();
  return book + ", sheet " + sheet.title() + ": " + std::to_string(u.count) + " formula cell" +
         (u.count == 1 ? " has" : "s have") + " no stored value (the first is " +
         xlsx::column_letters(u.first.col) + std::to_string(u.first.row) +
         ") and compare as empty; compare the formulas with --formulas, or recalculate the " +
         "workbook and save it";
}

// The run itself: returns the result text, adds one summary per compared pair to `summaries` and
// sets `open_failure` to the reader's reason when a workbook does not open.
std::string run(const RunRequest& request, RunMemory& memory, const RunProgress& progress,
                report::CellListing cells, std::vector<report::PairSummary>& summaries,
                std::string& open_failure, std::vector<std::string>& warnings);

}  // namespace

std::string velmora(const RunRequest& request, RunMemory& memory, const RunProgress& progress) {
  return run_comparison(request, memory, progress).text;
}

RunResult run_comparison(const RunRequest& request, RunMemory& memory, const RunProgress& progress,
                         report::CellListing cells) {
  RunResult result;
  result.text =
      run(request, memory, progress, cells, result.pairs, result.open_failure, result.warnings);
  if (result.failed()) {
    // The pairs of a report that was never saved.
    result.pairs.clear();
    result.warnings.clear();
  }
  return result;
}

namespace {

std::string run(const RunRequest& request, RunMemory& memory, const RunProgress& progress,
                report::CellListing cells, std::vector<report::PairSummary>& summaries,
                std::string& open_failure, std::vector<std::string>& warnings) {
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
       compare_arguments(request.options));

  // Before anything is read: no input book is ever overwritten, and a device or a pipe is never
  // replaced by a file.
  switch (check_output_path(sname, {fname, request.right_book})) {
    case OutputPathProblem::is_input:
      dlog("e, 出力先（" + sname + "）が入力ファイルと同じです");
      return "e: 出力先が入力ファイルと同じです";
    case OutputPathProblem::not_regular:
      dlog("e, 出力先（" + sname + "）が通常のファイルではありません");
      return "e: 出力先が通常のファイルではありません";
    case OutputPathProblem::none:
      break;
  }

  set_columns(memory.columns, request.colsstr);
  const matching::TargetColumns& columns = memory.columns;

  // Where the report names the workbook, it names both books of a two-book run.
  const std::string book_label = two_books ? "(L) " + fname + "  (R) " + request.right_book : fname;

  const matching::CompareOptions& options = request.options;
  BooksRead books = read_books(fname, request.right_book, {.formula_texts = options.formulas});
  if (!books.error.empty()) {
    open_failure = books.reason;
    return books.error;
  }
  if (options.formulas) {
    show_formula_texts(books.left);
    if (two_books) show_formula_texts(books.right);
  }
  const xlsx::Workbook& left = books.left;
  const xlsx::Workbook& right = two_books ? books.right : books.left;
  report_progress(progress, opened_share);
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
      return "e: 指定されたシートが存在しませんでした";
    }
    pairs.push_back({ws1, ws2});
  }

  for (const report::SheetPair& pair : pairs) {
    const int cmax = std::max(report::gmax(*pair.left).second, report::gmax(*pair.right).second);
    if (!leaves_columns(columns, options, cmax)) {
      dlog("e, " + std::string(no_column_error.substr(3)) + "（" + pair.left->title() + "）");
      return std::string(no_column_error);
    }
  }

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
    if (progress) {
      const double share = detail_share / static_cast<double>(pairs.size());
      const double start = opened_share + share * static_cast<double>(k);
      hooks.progress = [&progress, share, start](double f) { progress(start + share * f); };
    }
    report::PairSummary& summary = summaries.emplace_back(
        report::cr_ws(tws, *pair.left, *pair.right, book_label, pair.left->title(),
                      pair.right->title(), threshold, columns, hooks, options));
    summary.left = {fname, pair.left->title()};
    summary.right = {two_books ? request.right_book : fname, pair.right->title()};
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
        warnings.push_back(uncalculated_warning(*book, *sheet));
        dlog("-, warning: " + warnings.back());
        uncalculated = true;
      }
    }
    rows.push_back({title, pair.left->title(), pair.right->title(),
                    report::new_sheet_results(summary.flagged)});
  }

  const int n = static_cast<int>(rows.size());
  report::write_result_rows(ws, rows);
  report::write_summary_tail(ws, stm, threshold, columns.diffstr2, n, options);
  if (uncalculated) report::write_uncalculated_note(ws, n);
  report::write_unpaired_titles(ws, n, left_only, right_only);

  // The detail rows are made from the input books while the report is saved.
  pairs.clear();
  try {
    xlsx::WriteProgress write_progress;
    if (progress) {
      write_progress = [&progress](double f) {
        progress(opened_share + detail_share + (1.0 - opened_share - detail_share) * f);
      };
    }
    twb.save(sname, write_progress);
  } catch (...) {
    dlog("e, 指定されたファイル（" + sname + "）に保存できませんでした");
    return "e: 指定されたファイルに保存できませんでした";
  }
  dlog("-, " + sname + " に保存しました");
  // Freeing the input books' millions of cells one by one takes a noticeable while after the
  // save: a thread of its own does it, so the caller has its result at once, and a process that
  // ends first leaves the memory to the system. The report goes first: its detail rows read the
  // books.
  std::thread([report = twb.release(), inputs = std::move(books)]() mutable {
    report = xlsx::Workbook();
    inputs = BooksRead{};
  }).detach();
  report_progress(progress, 1.0);
  return sname;
}

}  // namespace

}  // namespace job
