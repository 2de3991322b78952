/*
 * Gathers the distinct texts of the cells in order of first use and writes them in that order, so
 * the positions handed out earlier stay right. The index holds views, so the characters must stay
 * in place until write() is done.
 */
#include "xlsx/writer_shared_strings.h"

namespace xlsx {

// Counts every use but stores a text once: "a", "b", "a" return 0, 1, 0, with count 3 and
// uniqueCount 2.
std::uint32_t SharedStrings::index(std::string_view text) {
  text = text.substr(0, cell_text_length(text));
  ++count_;
  const auto [it, added] = index_.try_emplace(text, static_cast<std::uint32_t>(texts_.size()));
  if (added) texts_.push_back(text);
  return it->second;
}

// For a text that does not live long enough. It is looked up first, so only a new one is kept in
// copies_.
std::uint32_t SharedStrings::index_copy(std::string text) {
  const std::string_view cut = std::string_view(text).substr(0, cell_text_length(text));
  if (auto it = index_.find(cut); it != index_.end()) {
    ++count_;
    return it->second;
  }
  copies_.push_back(std::move(text));
  return index(copies_.back());
}

void SharedStrings::write(XmlWriter& w) const {
  w.declaration();
  w.raw("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"");
  w.attr("count", static_cast<std::int64_t>(count_));
  w.attr("uniqueCount", texts_.size());
  w.close();
  std::string& buf = w.buffer();
  for (std::string_view t : texts_) {
    buf += needs_space_preserve(t) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    append_text(buf, t);
    buf += "</t></si>";
    w.maybe_flush();
  }
  w.raw("</sst>");
  w.finish();
}

}  // namespace xlsx
