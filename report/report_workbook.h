#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "xlsx/model/workbook.h"
#include "xlsx/write/write_progress.h"

namespace report {

// Two worksheets compared with each other.
struct SheetPair {
  const xlsx::Worksheet* left;
  const xlsx::Worksheet* right;
};

// Every worksheet of `left` with the worksheet of the same title in `right`, in the left book's
// order; the titles without a partner go to `left_only` and `right_only`.
std::vector<SheetPair> pairs_by_title(const xlsx::Workbook& left, const xlsx::Workbook& right,
                                      std::vector<std::string>& left_only,
                                      std::vector<std::string>& right_only);

// Copies of the right book's cells must look as they do in that book under the left book's
// theme and palette, which the report carries: where the two differ, the right book's colours
// are resolved to RGB.
void match_right_book_colors(const xlsx::Workbook& left, xlsx::Workbook& right);

// The report workbook of one run: the summary sheet first, then one detail sheet per pair. Its
// copied cells refer to the left book's theme colours and palette, so it carries both.
class ReportWorkbook {
 public:
  explicit ReportWorkbook(const xlsx::Workbook& left_book);

  xlsx::Worksheet& summary() { return *summary_; }
  // The detail sheet of the k-th pair (1-based), titled as the summary's result table names it.
  xlsx::Worksheet& add_detail_sheet(int k);

  // Saves the report; the detail sheets' streamed rows are made while it is written, so the
  // input books must outlive this call.
  void save(const std::string& path, const xlsx::WriteProgress& progress) const;

  // Hands the workbook over (to be freed elsewhere); the report is empty afterwards.
  xlsx::Workbook release() { return std::move(book_); }

 private:
  xlsx::Workbook book_;
  xlsx::Worksheet* summary_;
};

}  // namespace report
