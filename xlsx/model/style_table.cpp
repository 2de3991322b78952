/*
 * Stores styles by id in a deque and keeps a hash index from each distinct style to its lowest id,
 * which lookups go through.
 */
#include "xlsx/model/style_table.h"

namespace xlsx {

StyleTable::StyleTable() {
  styles_.emplace_back();
  index_.emplace(styles_.front(), 0);
}

std::uint32_t StyleTable::intern(const Style& style) {
  if (auto it = index_.find(style); it != index_.end()) return it->second;
  return add(style);
}

std::optional<std::uint32_t> StyleTable::find(const Style& style) const {
  if (auto it = index_.find(style); it != index_.end()) return it->second;
  return std::nullopt;
}

std::uint32_t StyleTable::add(const Style& style) {
  const auto id = static_cast<std::uint32_t>(styles_.size());
  styles_.push_back(style);
  index_.emplace(style, id);  // keeps the first id of equal styles
  return id;
}

void StyleTable::set_default(const Style& style) {
  // The index holds its own copy of the old default as a key, so it must be rebuilt or lookups
  // would still give 0 for that style.
  styles_.front() = style;
  rebuild_index();
}

void StyleTable::rebuild_index() {
  index_.clear();
  for (std::uint32_t id = 0; id < styles_.size(); ++id) index_.emplace(styles_[id], id);
}

}  // namespace xlsx
