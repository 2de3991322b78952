#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "xlsx/model/style_table.h"
#include "xlsx/model/worksheet.h"

namespace report {

// Remembers which style of the report each source style and each restyled style became, so that
// writing a row interns a style once per distinct style instead of once per cell (a detail sheet
// can hold millions of cells). Every method takes the id a cell has now and returns the id it
// gets. One memo serves one report workbook (the style table of the sheet it was made for).
class StyleMemo {
 public:
  explicit StyleMemo(xlsx::Worksheet& tws);

  // The six facets of style `id` of `from` (a source sheet's table) put onto style `current` of
  // the report; the named style stays that of `current`.
  std::uint32_t copied(std::uint32_t current, const xlsx::StyleTable& from, std::uint32_t id);

  // Facet changes the detail sheet makes over and over.
  std::uint32_t aligned_left_top(std::uint32_t current);  // the metadata cells of a row
  std::uint32_t shrunk_to_fit(std::uint32_t current);     // a cell that took a merged text
  std::uint32_t marked_changed(std::uint32_t current);    // a changed merged-block cell
  std::uint32_t filled_grey(std::uint32_t current);       // bars and gutters
  std::uint32_t marked_moved(std::uint32_t current);      // the right gutter of a moved row

  // From freeze() on the memo only reads, so several threads may use it while the report's
  // style table is read by the writer: a style it has not met is an internal error (the rows'
  // styles are all met before), never added to the table.
  void freeze() { frozen_ = true; }

 private:
  using Ids = std::vector<std::uint32_t>;
  template <class Change>
  std::uint32_t restyle(Ids& memo, std::uint32_t current, Change&& change);
  // The id of the style `make` gives: interned before freeze(), looked up after.
  template <class Make>
  std::uint32_t intern(Make&& make) const;

  xlsx::StyleTable& to_;
  std::vector<std::pair<const xlsx::StyleTable*, Ids>> copies_;
  Ids aligned_, shrunk_, marked_, greyed_, moved_;
  bool frozen_ = false;
};

}  // namespace report
