#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace matching {

// A target-column text that does not parse; what() is "不正な列指定: " followed by the piece.
class TargetColumnsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text before the first "/" and the text after it; the whole text and "" without a slash.
std::pair<std::string, std::string> split_by_slash(std::string_view text);

// The ascending, distinct column numbers that one part names ("A:C,E" -> 1 2 3 5). Throws
// TargetColumnsError for a piece that is not a column.
std::vector<int> parse_column_spec(std::string_view part);

// "A" -> 1, "AA" -> 27, "" -> 0, after full Unicode upper-casing. Throws TargetColumnsError.
int col_letter_to_number(std::string_view piece);

// The target-column settings of one comparison. A filter is on while its text is not empty:
// diffstr/diffcols restrict the row texts the alignment pairs on, diffstr3/diffcols2 the joined
// texts that decide the x flag and the ratio; diffstr2 is the note shown in the report.
struct TargetColumns {
  std::string diffstr;
  std::vector<int> diffcols;
  std::string diffstr3;
  std::vector<int> diffcols2;
  std::string diffstr2 = "target_columns=\"\"";

  // Whether column `col` counts for the row texts / the joined texts.
  bool aligns_on(int col) const {
    return diffstr.empty() || std::binary_search(diffcols.begin(), diffcols.end(), col);
  }
  bool flags_on(int col) const {
    return diffstr3.empty() || std::binary_search(diffcols2.begin(), diffcols2.end(), col);
  }
};

// Sets `settings` from a whole target-column text. Where the text fails to parse, the lists keep
// what `settings` held before, so a front end that runs several comparisons passes the settings
// of its last run. Returns false when the text fails to parse (the caller logs it; the run goes
// on); `error`, when given, then receives the failure's text, which names the offending piece.
bool set_target_columns(TargetColumns& settings, std::string_view text,
                        std::string* error = nullptr);

}  // namespace matching
