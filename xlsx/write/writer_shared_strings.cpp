#include "xlsx/write/writer_shared_strings.h"

#include <algorithm>
#include <functional>

#include "xlsx/model/ooxml_names.h"
#include "xlsx/write/ordered_blocks.h"
#include "xlsx/write/zip_writer.h"

namespace xlsx {

std::uint32_t SharedStrings::index(const Text& text) {
  const std::string_view whole = text.view();
  const auto at = reinterpret_cast<std::uintptr_t>(whole.data());
  Recent& recent = recent_[static_cast<std::size_t>(
      (static_cast<std::uint64_t>(at) * 0x9E3779B97F4A7C15u) >> (64 - kRecentBits))];
  if (recent.data == whole.data() && recent.size == whole.size()) {
    ++count_;
    return recent.id;
  }
  const std::uint32_t id = find_or_add(text, whole);
  // Only bytes the table holds: a text held in place lives in the cell, not here, and a text
  // over the limit is held as a cut of its own.
  if (texts_[id].view().data() == whole.data()) recent = {whole.data(), whole.size(), id};
  return id;
}

std::uint32_t SharedStrings::find_or_add(const Text& text, std::string_view whole) {
  const std::string_view cut = whole.substr(0, cell_text_length(whole));
  ++count_;
  const std::uint32_t hash = TextSlots::hash_of(std::hash<std::string_view>{}(cut));
  bool added = false;
  const std::uint32_t id = tables_[hash >> (32 - kTableBits)].find_or_add(
      cut, hash, static_cast<std::uint32_t>(texts_.size()),
      [this](std::uint32_t k) { return texts_[k].view(); }, added);
  // A text over the limit is held as its cut, in a block of its own.
  if (added) texts_.push_back(cut.size() == whole.size() ? text : Text(cut));
  return id;
}

std::uint32_t SharedStrings::index_copy(std::string text) { return index(Text(text)); }

void SharedStrings::write(XmlWriter& w, TaskPool* workers) const {
  w.declaration();
  w.root("sst", ooxml::ns_main);
  w.attr("count", static_cast<std::int64_t>(count_));
  w.attr("uniqueCount", texts_.size());
  w.close();
  // Long tables are written on every core, a block of texts at a time. A block of about one
  // compression chunk of XML is handed on as that chunk, and its buffer comes back for a later
  // block: the buffers in flight stay few and small, however long the texts.
  constexpr std::size_t block_bytes = ZipWriter::kChunkSize * 7 / 8;
  constexpr std::size_t markup = sizeof "<si><t></t></si>" - 1;
  OrderedBlocks blocks([&w](std::string& text) { w.put(text); }, workers);
  for (std::size_t first = 0; first < texts_.size();) {
    std::size_t last = first, bytes = 0;
    while (last < texts_.size() && bytes < block_bytes) bytes += texts_[last++].size() + markup;
    blocks.add([this, first, last](std::string& out) {
      for (std::size_t k = first; k < last; ++k) {
        const std::string_view t = texts_[k].view();
        out += needs_space_preserve(t) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        append_text(out, t);
        out += "</t></si>";
      }
    });
    first = last;
  }
  blocks.finish();
  w.raw("</sst>");
  w.finish();
}

}  // namespace xlsx
