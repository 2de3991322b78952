#pragma once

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

// Sets diffstr, diffcols, diffstr3, diffcols2 and diffstr2 of the process state from a whole
// target-column text, keeping what earlier runs left where the text fails to parse. Returns false
// when it fails to parse (the caller logs it; the run goes on).
bool set_target_columns(std::string_view text);

}  // namespace matching
