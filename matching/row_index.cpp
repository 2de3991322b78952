#include "matching/row_index.h"

#include <algorithm>
#include <unordered_map>

#include "matching/text_form.h"
#include "matching/utf8.h"

namespace matching {

RowIndex::RowIndex(const std::vector<std::string>& l1, const std::vector<std::string>& l2) {
  std::unordered_map<std::string_view, std::int32_t> ids;
  ids.reserve(l1.size() + l2.size());
  const std::vector<std::string>* lists[2] = {&l1, &l2};
  for (int s = 0; s < 2; ++s) {
    Side& side = sides_[s];
    const auto n = lists[s]->size();
    side.text.resize(n);
    side.id.resize(n);
    side.length.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
      const std::string_view t = strip_trailing_whitespace((*lists[s])[r]);
      side.text[r] = t;
      side.id[r] = ids.try_emplace(t, static_cast<std::int32_t>(ids.size())).first->second;
      std::int32_t len = 0;
      for (unsigned char c : t) len += (c & 0xC0) != 0x80 ? 1 : 0;
      side.length[r] = len;
    }
    side.cps.resize(n);
    side.sorted.resize(n);
    side.decoded.assign(n, false);
  }
  // Only well-formed UTF-8 has one code point per lead byte; anything else is counted exactly.
  for (auto& side : sides_) {
    for (std::size_t r = 0; r < side.text.size(); ++r) {
      std::size_t pos = 0;
      std::int32_t len = 0;
      bool plain = true;
      for (unsigned char c : side.text[r]) plain = plain && c < 0x80;
      if (plain) continue;
      while (pos < side.text[r].size()) {
        next_code_point(side.text[r], pos);
        ++len;
      }
      side.length[r] = len;
    }
  }
  for (auto& side : sides_) {
    side.occ_start.assign(ids.size() + 1, 0);
    for (std::int32_t id : side.id) ++side.occ_start[static_cast<std::size_t>(id) + 1];
    for (std::size_t k = 1; k < side.occ_start.size(); ++k) {
      side.occ_start[k] += side.occ_start[k - 1];
    }
    side.occ.resize(side.id.size());
    std::vector<std::int32_t> fill(side.occ_start.begin(), side.occ_start.end() - 1);
    for (std::size_t r = 0; r < side.id.size(); ++r) {
      side.occ[static_cast<std::size_t>(fill[static_cast<std::size_t>(side.id[r])]++)] =
          static_cast<std::int32_t>(r);
    }
  }
}

int RowIndex::next_equal(int side, std::int32_t id, int from) const {
  const Side& s = sides_[side];
  const auto u = static_cast<std::size_t>(id);
  const auto first = s.occ.begin() + s.occ_start[u];
  const auto last = s.occ.begin() + s.occ_start[u + 1];
  const auto it = std::lower_bound(first, last, from);
  return it == last ? -1 : *it;
}

void RowIndex::decode(int side, int row) {
  Side& s = sides_[side];
  if (s.decoded[idx(row)]) return;
  decode_utf8(s.text[idx(row)], s.cps[idx(row)]);
  s.sorted[idx(row)] = s.cps[idx(row)];
  std::sort(s.sorted[idx(row)].begin(), s.sorted[idx(row)].end());
  s.decoded[idx(row)] = true;
}

const std::vector<char32_t>& RowIndex::code_points(int side, int row) {
  decode(side, row);
  return sides_[side].cps[idx(row)];
}

const std::vector<char32_t>& RowIndex::sorted_code_points(int side, int row) {
  decode(side, row);
  return sides_[side].sorted[idx(row)];
}

}  // namespace matching
