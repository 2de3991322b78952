#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "xlsx/style_table.h"
#include "xlsx/worksheet.h"

namespace report {

// Remembers which style of the detail sheet each source style and each restyled cell became, so
// that writing a row interns a style once per distinct style instead of once per cell (a detail
// sheet can hold millions of cells). Valid for one target workbook; holds no references beyond
// the source style tables it was given.
class StyleMemo {
 public:
  // Gives cell (r, c) of `tws` the six facets of style `id` of `from` (a source sheet's table) in
  // place of its own; the cell keeps its named style.
  void copy_facets(const xlsx::StyleTable& from, std::uint32_t id, xlsx::Worksheet& tws, int r,
                   int c);

  // Facet changes the detail sheet makes over and over.
  void align_left_top(xlsx::Worksheet& tws, int r, int c);  // the metadata cells of a row
  void shrink_to_fit(xlsx::Worksheet& tws, int r, int c);   // a cell that took a merged text
  void mark_changed(xlsx::Worksheet& tws, int r, int c);    // a changed merged-block cell
  void fill_grey(xlsx::Worksheet& tws, int r, int c);       // bars and gutters

 private:
  using Ids = std::vector<std::uint32_t>;
  template <class Change>
  void restyle(Ids& memo, xlsx::Worksheet& tws, int r, int c, Change&& change);

  std::vector<std::pair<const xlsx::StyleTable*, Ids>> copies_;
  Ids aligned_, shrunk_, marked_, greyed_;
};

}  // namespace report
