#include "report/style_memo.h"

#include <limits>

#include "report/constants.h"

namespace report {
namespace {

constexpr std::uint32_t unknown = std::numeric_limits<std::uint32_t>::max();

std::uint32_t& slot(std::vector<std::uint32_t>& memo, std::uint32_t id) {
  if (id >= memo.size()) memo.resize(id + 1, unknown);
  return memo[id];
}

}  // namespace

template <class Change>
void StyleMemo::restyle(Ids& memo, xlsx::Worksheet& tws, int r, int c, Change&& change) {
  xlsx::Cell& cell = tws.cell(r, c);
  std::uint32_t& to = slot(memo, cell.style);
  if (to != unknown) {
    cell.style = to;
    return;
  }
  xlsx::Style s = tws.styles().get(cell.style);
  change(s);
  // The sheet interns through a cell only; the id it picked is read back from that cell. `to`
  // stays valid: interning touches the target table, not this memo.
  tws.set_style(r, c, s);
  to = tws.style_id(r, c);
}

void StyleMemo::copy_facets(const xlsx::StyleTable& from, std::uint32_t id, xlsx::Worksheet& tws,
                            int r, int c) {
  const std::uint32_t current = tws.style_id(r, c);
  const xlsx::Style& src = from.get(id);
  auto with_facets = [&](xlsx::Style s) {
    s.font = src.font;
    s.border = src.border;
    s.fill = src.fill;
    s.number_format = src.number_format;
    s.protection = src.protection;
    s.alignment = src.alignment;
    return s;
  };
  if (current != 0) {  // rare: only unstyled targets are worth remembering
    tws.set_style(r, c, with_facets(tws.style(r, c)));
    return;
  }
  Ids* ids = nullptr;
  for (auto& [table, memo] : copies_) {
    if (table == &from) ids = &memo;
  }
  if (ids == nullptr) ids = &copies_.emplace_back(&from, Ids{}).second;
  std::uint32_t& to = slot(*ids, id);
  if (to == unknown) {
    tws.set_style(r, c, with_facets(xlsx::Style{}));
    to = tws.style_id(r, c);
  } else {
    tws.set_style_id(r, c, to);
  }
}

void StyleMemo::align_left_top(xlsx::Worksheet& tws, int r, int c) {
  restyle(aligned_, tws, r, c, [](xlsx::Style& s) {
    s.alignment = xlsx::Alignment{};
    s.alignment.horizontal = "left";
    s.alignment.vertical = "top";
  });
}

void StyleMemo::shrink_to_fit(xlsx::Worksheet& tws, int r, int c) {
  restyle(shrunk_, tws, r, c, [](xlsx::Style& s) {
    s.alignment = xlsx::Alignment{};
    s.alignment.shrink_to_fit = true;
  });
}

void StyleMemo::mark_changed(xlsx::Worksheet& tws, int r, int c) {
  restyle(marked_, tws, r, c, [](xlsx::Style& s) {
    s.fill = xlsx::Fill::solid(xlsx::Color::from_rgb(ccolor));
    s.font = xlsx::Font{};
    s.font.bold = true;
  });
}

void StyleMemo::fill_grey(xlsx::Worksheet& tws, int r, int c) {
  restyle(greyed_, tws, r, c,
          [](xlsx::Style& s) { s.fill = xlsx::Fill::solid(xlsx::Color::from_rgb(grey)); });
}

}  // namespace report
