#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "job/run_progress.h"
#include "matching/compare_options.h"
#include "matching/target_columns.h"
#include "report/pair_summary.h"
#include "xlsx/read/csv_reader.h"

namespace job {

// What a front end keeps from one run to the next: the target-column settings the last run left.
// A run whose target-column text fails to parse goes on with the lists of earlier runs.
struct RunMemory {
  matching::TargetColumns columns;
};

// One comparison as a front end asks for it. Without `right_book` both sheets, sname1 and sname2,
// come from `fname`. With it, `sname2` is read from `right_book`; with
// `all_sheets` as well, every worksheet of `fname` is compared with the worksheet of the same
// title in `right_book` (sname1 and sname2 are then unused), one detail sheet per pair.
struct RunRequest {
  std::string sname;  // output path
  std::string fname;  // the workbook, or the left one
  std::string right_book;
  std::string sname1;
  std::string sname2;
  bool all_sheets = false;
  double threshold = 0.1;
  std::string colsstr;
  // Header rows and keys, and what counts as a difference; a plain run by default.
  matching::CompareOptions options = {};

  // Front ends for scripts and git. With `no_report` the comparison is made and summarised but no
  // report is built or saved, and `sname` is unused. The labels name the books in the report and
  // the summaries instead of their paths (a difftool's temporary files); empty for the paths.
  bool no_report = false;
  std::string label_left;
  std::string label_right;
  // How a book given as a .csv or .tsv file is read.
  xlsx::CsvOptions csv;
};

// The error text of a run whose options leave no column to compare.
inline constexpr std::string_view no_column_error = "e: 比較する列が残っていません";

// The error text of a run with all_sheets whose two books share no worksheet title.
inline constexpr std::string_view no_common_sheet_error = "e: 共通のシートが存在しませんでした";

// `velmora`: builds the report and saves it to request.sname. Returns the output path on success,
// or an error text beginning with "e: ". A key column beyond a compared sheet's last column is
// such an error: "e: " and the message that names both sheets, the column and their widths.
// Failures other than the guarded ones (target columns, key columns, opening, the file system
// refusing the save) propagate as exceptions, also when they happen during the save (the detail
// rows are made while the report is written). `memory` holds what the front end's earlier runs
// left and receives what this run leaves.
std::string velmora(const RunRequest& request, RunMemory& memory, const RunProgress& progress = {});

// What one run came to: its result text, and for a saved report the summary of each compared
// sheet pair, in the order the report holds them.
struct RunResult {
  // The output path, or an error text beginning "e: "; empty for a run that writes no report.
  std::string text;
  std::vector<report::PairSummary> pairs;  // empty unless the report was saved
  // Why the run failed, on one line naming what it is about: the reader's words for a workbook
  // that does not open (encrypted, not a zip package, a corrupt part and its line), the sheet
  // titles not found with the titles there are, the output folder's problem. Empty otherwise.
  std::string reason = {};
  // What the run went on despite, one line each: a target-column text that does not parse,
  // formula cells that had no stored value and compared as empty. The run log has them too.
  std::vector<std::string> warnings = {};
  // Why the report could not be saved, in the writer's words on one line (the folder does not
  // exist, no permission, the disk is full); empty unless the save failed.
  std::string save_failure = {};

  bool failed() const { return text.starts_with("e: "); }
  // Whether any detail row of the report is flagged "x".
  bool any_flagged() const {
    for (const report::PairSummary& p : pairs) {
      if (p.flagged > 0) return true;
    }
    return false;
  }
};

// The same run, with the summaries of the compared pairs for front ends that report them;
// `cells` says whether they list the differing cells of the flagged steps.
RunResult run_comparison(const RunRequest& request, RunMemory& memory,
                         const RunProgress& progress = {},
                         report::CellListing cells = report::CellListing::none);

}  // namespace job
