#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/pair_summary.h"

namespace window {

// The threshold drop-down's list, in order: 0.05 x i for i = 2..20 with two decimals
// ("0.10" ... "1.00"). The first is selected when the window opens.
const std::vector<std::string>& threshold_texts();

// The threshold text that leaves the target-column field editable.
inline constexpr std::string_view all_columns_threshold = "1.00";

// The file name the save dialog suggests: "%y%m%d%H%M%S_velmora_t<threshold>_result.xlsx", with
// the threshold text exactly as the drop-down shows it (typed texts included).
std::string suggested_file_name(const std::tm& local_time, std::string_view threshold_text);

// The result message of one run: an error text (any text holding "e:") is followed by the two
// sheet titles; anything else is the saved path followed by " に保存しました".
std::string result_message(std::string_view result, std::string_view left, std::string_view right);

// The flagged rows of a saved report for its result box: "x の付いた行: 3 行" for one sheet pair,
// one line per pair named by its left sheet ("x の付いた行:" then "改訂前: 3 行" ...) for several.
std::string flagged_rows_text(const std::vector<report::PairSummary>& pairs);

// The threshold text as a number, as the run takes it: a decimal or exponent form with optional
// surrounding white space and sign. Empty for anything else, and for infinities and NaN, which
// no comparison can use.
std::optional<double> parse_threshold(std::string_view text);

// `text` on one line: every run of white space (line breaks included) becomes one space and the
// ends are trimmed, so that a failure's description fits a message box line and a log line.
std::string one_line(std::string_view text);

}  // namespace window
