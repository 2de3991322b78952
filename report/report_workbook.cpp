/*
 * Pairs the sheets of two books by title and holds the report book that the comparison fills. The
 * report takes its palette and theme from the left book, so the right book's colours must be
 * matched before its cells are copied. Detail sheets are added behind the summary, and saving
 * comes last.
 */
#include "report/report_workbook.h"

#include "report/constants.h"
#include "report/summary_sheet.h"
#include "xlsx/model/color_resolution.h"
#include "xlsx/write/writer.h"

namespace report {

std::vector<SheetPair> pairs_by_title(const xlsx::Workbook& left, const xlsx::Workbook& right,
                                      std::vector<std::string>& left_only,
                                      std::vector<std::string>& right_only) {
  std::vector<SheetPair> pairs;
  for (std::size_t i = 0; i < left.sheet_count(); ++i) {
    const xlsx::Worksheet& ws = left.sheet(i);
    const xlsx::Worksheet* partner = right.find_sheet(ws.title());
    if (partner != nullptr) {
      pairs.push_back({&ws, partner});
    } else {
      left_only.push_back(ws.title());
    }
  }
  // This pass only collects titles; the pairs are already complete from the first one.
  for (std::size_t i = 0; i < right.sheet_count(); ++i) {
    if (left.find_sheet(right.sheet(i).title()) == nullptr)
      right_only.push_back(right.sheet(i).title());
  }
  return pairs;
}

void match_right_book_colors(const xlsx::Workbook& left, xlsx::Workbook& right) {
  if (!xlsx::same_color_context(left, right)) xlsx::resolve_colors_to_rgb(right);
}

// `summary_` points into `book_`, which is declared first and therefore exists when this
// initializer adds the sheet.
ReportWorkbook::ReportWorkbook(const xlsx::Workbook& left_book)
    : summary_(&book_.add_sheet(std::string(toolname))) {
  book_.theme_xml = left_book.theme_xml;
  book_.indexed_colors = left_book.indexed_colors;
  book_.creator = std::string(toolname);
}

xlsx::Worksheet& ReportWorkbook::add_detail_sheet(int k) {
  return book_.add_sheet(detail_title(k));
}

void ReportWorkbook::save(const std::string& path, const xlsx::WriteProgress& progress) const {
  xlsx::write_workbook(book_, path, progress);
}

}  // namespace report
