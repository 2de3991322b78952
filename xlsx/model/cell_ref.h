#pragma once

#include <string>
#include <string_view>

namespace xlsx {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;  // XFD

// 1 -> "A", 27 -> "AA", 16384 -> "XFD". REQUIRES: col >= 1.
std::string column_letters(int col);

// "A" -> 1, "aa" -> 27; 0 when the text is empty, holds anything but ASCII letters or passes XFD.
int column_number(std::string_view letters);

// "B3" -> {3, 2}; also lower case. {0, 0} when the text is not a reference inside XFD1048576.
struct CellRef {
  int row = 0;
  int col = 0;
};
CellRef parse_cell_ref(std::string_view text);

// The same, as a reader takes references: "B03" reads as B3, and a column alone ("B") gives
// row 0.
CellRef parse_cell_ref_lenient(std::string_view text);

// {3, 2} -> "B3".
std::string cell_ref(int row, int col);

}  // namespace xlsx
