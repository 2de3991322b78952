/*
 * Converts between cell references and 1-based numbers. The strict and the lenient reader share
 * one parser and differ only in what they accept as the row part.
 */
#include "xlsx/model/cell_ref.h"

namespace xlsx {

std::string column_letters(int col) {
  std::string out;
  while (col > 0) {
    const int rem = (col - 1) % 26;
    out.insert(out.begin(), static_cast<char>('A' + rem));
    col = (col - 1) / 26;
  }
  return out;
}

int column_number(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return 0;
  int n = 0;
  for (char ch : letters) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch < 'A' || ch > 'Z') return 0;
    n = n * 26 + (ch - 'A' + 1);
  }
  return n <= kMaxColumns ? n : 0;
}

namespace {

// Reads letters, then digits, to the end of the text; anything else gives {0, 0}.
CellRef parse(std::string_view text, bool lenient) {
  std::size_t i = 0;
  int col = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + (c - 'A' + 1);
    // Checked per letter, so a long run of letters stops before col can overflow: "XFE" reaches
    // 16385 and is refused.
    if (col > kMaxColumns) return {};
  }
  if (col == 0) return {};
  // Skipped when lenient: "B03" then reads as row 3, and "B" leaves the digit loop unentered with
  // row 0.
  if (!lenient && (i == text.size() || text[i] == '0')) return {};
  long row = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return {};
    row = row * 10 + (text[i] - '0');
    if (row > kMaxRows) return {};
  }
  return {static_cast<int>(row), col};
}

}  // namespace

CellRef parse_cell_ref(std::string_view text) { return parse(text, false); }

CellRef parse_cell_ref_lenient(std::string_view text) { return parse(text, true); }

std::string cell_ref(int row, int col) { return column_letters(col) + std::to_string(row); }

}  // namespace xlsx
