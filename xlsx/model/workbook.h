#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/model/style_table.h"
#include "xlsx/model/worksheet.h"

namespace xlsx {

// A workbook: worksheets in order (chart, dialog and macro sheets are not worksheets) sharing one
// style table. Worksheet references stay valid while the workbook lives.
class Workbook {
 public:
  Workbook() = default;
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;
  Workbook(Workbook&&) = default;
  Workbook& operator=(Workbook&&) = default;

  Worksheet& add_sheet(std::string title);
  std::size_t sheet_count() const { return sheets_.size(); }
  Worksheet& sheet(std::size_t i) { return *sheets_.at(i); }
  const Worksheet& sheet(std::size_t i) const { return *sheets_.at(i); }
  // The first worksheet with exactly this title (case-sensitive); nullptr when there is none.
  const Worksheet* find_sheet(std::string_view title) const;
  std::vector<std::string> sheet_titles() const;

  StyleTable& styles() { return *styles_; }
  const StyleTable& styles() const { return *styles_; }

  // Document properties and workbook-wide settings.
  std::string creator;
  bool date1904 = false;
  // The theme part, kept whole as the file stores it; empty for none (the writer then writes a
  // standard Office theme).
  std::string theme_xml;
  // A custom indexed-colour palette (ARGB), empty for the standard one.
  std::vector<std::uint32_t> indexed_colors;

 private:
  std::unique_ptr<StyleTable> styles_ = std::make_unique<StyleTable>();
  std::vector<std::unique_ptr<Worksheet>> sheets_;
};

}  // namespace xlsx
