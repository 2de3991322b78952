/*
 * Maps the style id a cell has to the id it gets, using vectors indexed by the old id. The first
 * request for an id builds the changed style and interns it in the report's table; later ones read
 * the vector. Before freeze() the memo and the table grow. Afterwards both are only read, so the
 * styles the rows need must have been met by then.
 */
#include "report/style_memo.h"

#include <limits>
#include <optional>
#include <stdexcept>

#include "report/constants.h"

namespace report {
namespace {

// Marks an id not met yet. Zero cannot serve, since it is a valid style id.
constexpr std::uint32_t unknown = std::numeric_limits<std::uint32_t>::max();

// Grows the memo to reach `id`: asking for 7 in an empty memo makes 8 entries, all unknown. The
// reference holds only until the same memo grows again.
std::uint32_t& slot(std::vector<std::uint32_t>& memo, std::uint32_t id) {
  if (id >= memo.size()) memo.resize(id + 1, unknown);
  return memo[id];
}

// The reading counterpart of slot(): an id past the end is unknown and the vector is not resized,
// which keeps it usable by several threads.
std::uint32_t remembered(const std::vector<std::uint32_t>& memo, std::uint32_t id) {
  return id < memo.size() ? memo[id] : unknown;
}

}  // namespace

// The sheet lends its workbook's style table read-only; the table itself is the workbook's
// mutable member, and interning into it is what every styling call of the sheet does anyway.
StyleMemo::StyleMemo(xlsx::Worksheet& tws) : to_(tws.styles()) {}

template <class Make>
std::uint32_t StyleMemo::intern(Make&& make) const {
  // Interning is allowed only while no writer reads the table.
  if (!frozen_) return to_.intern(make());
  if (const std::optional<std::uint32_t> id = to_.find(make())) return *id;
  // Adding now would race with the writer reading the table, and the new id would lie past
  // what the writer has taken of it.
  throw std::logic_error(
      "internal error: a detail row needs a report style that was not met "
      "before the rows were made");
}

template <class Change>
std::uint32_t StyleMemo::restyle(Ids& memo, std::uint32_t current, Change&& change) {
  // Works on a copy, so the style other cells share under `current` stays as it is. It runs only
  // when the memo has no answer.
  auto make = [&] {
    xlsx::Style s = to_.get(current);
    change(s);
    return s;
  };
  if (frozen_) {
    const std::uint32_t to = remembered(memo, current);
    // A miss after freeze() can still succeed if the table already holds an equal style; the
    // result is not stored.
    return to != unknown ? to : intern(make);
  }
  std::uint32_t& to = slot(memo, current);
  if (to == unknown) to = intern(make);
  return to;
}

std::uint32_t StyleMemo::copied(std::uint32_t current, const xlsx::StyleTable& from,
                                std::uint32_t id) {
  auto onto = [&](xlsx::Style s) {
    const xlsx::Style& src = from.get(id);
    s.font = src.font;
    s.border = src.border;
    s.fill = src.fill;
    s.number_format = src.number_format;
    s.protection = src.protection;
    s.alignment = src.alignment;
    return s;
  };
  // Rare: not worth remembering.
  if (current != 0) return intern([&] { return onto(to_.get(current)); });
  // The memo for copies is keyed by source id alone, which is enough because the target is style 0
  // on this path.
  auto make = [&] { return onto(to_.get(0)); };
  Ids* ids = nullptr;
  for (auto& [table, memo] : copies_) {
    // Ids of different source tables are unrelated, so each table has its own memo, found by its
    // address. The table must stay at that address while the memo is used.
    if (table == &from) ids = &memo;
  }
  if (frozen_) {
    const std::uint32_t to = ids != nullptr ? remembered(*ids, id) : unknown;
    return to != unknown ? to : intern(make);
  }
  if (ids == nullptr) ids = &copies_.emplace_back(&from, Ids{}).second;
  std::uint32_t& to = slot(*ids, id);
  if (to == unknown) to = intern(make);
  return to;
}

std::uint32_t StyleMemo::aligned_left_top(std::uint32_t current) {
  return restyle(aligned_, current, [](xlsx::Style& s) {
    // Starts from a default alignment, so wrapping, indent and the like from the copied style do
    // not survive.
    s.alignment = xlsx::Alignment{};
    s.alignment.horizontal = "left";
    s.alignment.vertical = "top";
  });
}

std::uint32_t StyleMemo::shrunk_to_fit(std::uint32_t current) {
  return restyle(shrunk_, current, [](xlsx::Style& s) {
    s.alignment = xlsx::Alignment{};
    s.alignment.shrink_to_fit = true;
  });
}

std::uint32_t StyleMemo::marked_changed(std::uint32_t current) {
  return restyle(marked_, current, [](xlsx::Style& s) {
    s.fill = xlsx::Fill::solid(xlsx::Color::from_rgb(ccolor));
    s.font = xlsx::Font{};
    s.font.bold = true;
  });
}

std::uint32_t StyleMemo::filled_grey(std::uint32_t current) {
  return restyle(greyed_, current,
                 [](xlsx::Style& s) { s.fill = xlsx::Fill::solid(xlsx::Color::from_rgb(grey)); });
}

std::uint32_t StyleMemo::marked_moved(std::uint32_t current) {
  return restyle(moved_, current, [](xlsx::Style& s) {
    s.fill = xlsx::Fill::solid(xlsx::Color::from_rgb(mvcolor));
    s.font = xlsx::Font{};
    s.font.bold = true;
  });
}

}  // namespace report
