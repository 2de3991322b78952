#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>

#include "xlsx/model/style.h"

namespace xlsx {

// The styles of one workbook. Id 0 is the default style (no style). Styles are never removed, so
// ids and references returned by get() stay valid for the table's lifetime.
class StyleTable {
 public:
  StyleTable();

  // The id of an equal style, adding it when it is new.
  std::uint32_t intern(const Style& style);
  // The id of an equal style, without adding one; safe from several threads while nobody adds.
  std::optional<std::uint32_t> find(const Style& style) const;
  // Adds a style without looking for an equal one (the reader keeps one id per cell format that
  // differs from the default).
  std::uint32_t add(const Style& style);
  void set_default(const Style& style);
  // Replaces every style, the default (id 0) included, by `change(style)` where it stands: ids,
  // and with them the cells that refer to them, stay as they are, and so do references returned
  // by get(). Styles that become equal keep their ids; intern() then finds the lowest of them.
  template <class F>
  void map_styles(F&& change);

  const Style& get(std::uint32_t id) const { return styles_.at(id); }
  std::size_t size() const { return styles_.size(); }

 private:
  void rebuild_index();

  std::deque<Style> styles_;
  std::unordered_map<Style, std::uint32_t, FacetHash<Style>> index_;
};

template <class F>
void StyleTable::map_styles(F&& change) {
  try {
    for (Style& style : styles_) style = change(std::as_const(style));
  } catch (...) {
    rebuild_index();  // the styles changed so far stay changed; the index must follow them
    throw;
  }
  rebuild_index();
}

}  // namespace xlsx
