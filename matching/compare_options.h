#pragma once

#include <string>
#include <vector>

namespace matching {

// The settings that change how two sheets are compared, beyond the threshold and the target
// columns. Default values compare as a run without options does.
struct CompareOptions {
  // Header rows and keys.
  int header_rows = 0;           // the first rows of each sheet, paired row by row
  std::string key_text;          // the key columns as given ("A,C"); empty for no key
  std::vector<int> key_columns;  // ascending, distinct; empty for no key

  bool keyed() const { return !key_columns.empty(); }
  // Whether rows are aligned other than by the default rule alone.
  bool shapes_alignment() const { return header_rows > 0 || keyed(); }
};

}  // namespace matching
