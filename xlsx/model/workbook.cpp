/*
 * Builds and searches the sheet list. Each sheet is its own heap object with a pointer to the
 * shared style table, so growing the list moves neither.
 */
#include "xlsx/model/workbook.h"

namespace xlsx {

Worksheet& Workbook::add_sheet(std::string title) {
  sheets_.push_back(std::make_unique<Worksheet>(std::move(title), styles_.get()));
  return *sheets_.back();
}

const Worksheet* Workbook::find_sheet(std::string_view title) const {
  for (const auto& s : sheets_) {
    if (s->title() == title) return s.get();
  }
  return nullptr;
}

std::vector<std::string> Workbook::sheet_titles() const {
  std::vector<std::string> out;
  out.reserve(sheets_.size());
  for (const auto& s : sheets_) out.push_back(s->title());
  return out;
}

}  // namespace xlsx
