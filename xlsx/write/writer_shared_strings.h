#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/model/text.h"
#include "xlsx/model/text_slots.h"
#include "xlsx/write/xml_writer.h"

namespace xlsx {

class TaskPool;

// The shared-string table of a package being written: each distinct text once, in the order of
// first use. The table holds each new text (a cell's Text shares its block), so rows made while
// the package is written may go once written.
class SharedStrings {
 public:
  // The index of a cell's text, cut to the applications' cell limit of kMaxCellTextLength
  // characters; the table holds on to the text when it is new.
  std::uint32_t index(const Text& text);
  // The same for a text the table must keep a copy of.
  std::uint32_t index_copy(std::string text);

  std::size_t unique_count() const { return texts_.size(); }

  // Writes xl/sharedStrings.xml, a long table on the threads of `workers` when given.
  void write(XmlWriter& w, TaskPool* workers = nullptr) const;

 private:
  std::uint32_t find_or_add(const Text& text, std::string_view whole);

  // The texts' slots (TextSlots), spread over kTables tables by the hash's top bits, each
  // doubling on its own, and the texts in blocks that never move: a report of millions of rows
  // holds millions of distinct texts, each one word, and the table grows a little at a time,
  // never holding an old and a new copy of all its slots at once.
  static constexpr int kTableBits = 6;
  static constexpr std::size_t kTables = std::size_t{1} << kTableBits;
  std::vector<TextSlots> tables_ = std::vector<TextSlots>(kTables);
  std::deque<Text> texts_;
  // Cell texts met lately whose bytes are those the table holds, by where they lie: the cells
  // that share one text (a shared string's cells, a row's copies in the detail sheet's blocks)
  // find its index without hashing it again. A hit is the very bytes of a held text, which stay
  // as they are while the table holds them.
  struct Recent {
    const char* data = nullptr;
    std::size_t size = 0;  // before the cut to the cell limit
    std::uint32_t id = 0;
  };
  static constexpr int kRecentBits = 12;
  std::vector<Recent> recent_ = std::vector<Recent>(std::size_t{1} << kRecentBits);
  std::uint64_t count_ = 0;
};

}  // namespace xlsx
