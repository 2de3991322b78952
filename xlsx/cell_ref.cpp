/*
 * Turns sheet references into 1-based row and column numbers and back, with 0 standing for
 * failure. Parsing splits the text at the first non-letter, leaves the letters to column_number
 * and reads the rest as the row.
 */
#include "xlsx/cell_ref.h"

namespace xlsx {

std::string column_letters(int col) {
  std::string out;
  while (col > 0) {
    // No digit stands for zero, hence col - 1: 28 gives rem 1 ("B"), then col 1 ("A"), so "AB".
    const int rem = (col - 1) % 26;
    out.insert(out.begin(), static_cast<char>('A' + rem));
    col = (col - 1) / 26;
  }
  return out;
}

int column_number(std::string_view letters) {
  // Three letters reach at most 18278 ("ZZZ"), so n cannot overflow.
  if (letters.empty() || letters.size() > 3) return 0;
  int n = 0;
  for (char ch : letters) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch < 'A' || ch > 'Z') return 0;
    n = n * 26 + (ch - 'A' + 1);
  }
  return n <= kMaxColumns ? n : 0;
}

CellRef parse_cell_ref(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() &&
         ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z')))
    ++i;
  const int col = column_number(text.substr(0, i));
  if (col == 0 || i == text.size() || text[i] == '0') return {};
  long row = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return {};
    row = row * 10 + (text[i] - '0');
    if (row > kMaxRows) return {};
  }
  return {static_cast<int>(row), col};
}

std::string cell_ref(int row, int col) { return column_letters(col) + std::to_string(row); }

}  // namespace xlsx
