#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace matching {

// What the alignment needs to know about the row texts of both sheets, taken once: the texts
// without trailing white space, an id per distinct text (equal texts share it), the positions of
// each id on each side, and code-point lengths. Code points (as read and sorted) are decoded the
// first time a comparison needs them.
class RowIndex {
 public:
  RowIndex(const std::vector<std::string>& l1, const std::vector<std::string>& l2);

  int size(int side) const { return static_cast<int>(sides_[side].id.size()); }
  std::int32_t id(int side, int row) const { return sides_[side].id[idx(row)]; }
  std::int32_t length(int side, int row) const { return sides_[side].length[idx(row)]; }

  // The first position at or after `from` on `side` whose text has id `id`, or -1.
  int next_equal(int side, std::int32_t id, int from) const;

  // The code points of a row's text, and the same sorted ascending.
  const std::vector<char32_t>& code_points(int side, int row);
  const std::vector<char32_t>& sorted_code_points(int side, int row);

 private:
  struct Side {
    std::vector<std::string_view> text;
    std::vector<std::int32_t> id;
    std::vector<std::int32_t> length;
    std::vector<std::int32_t> occ_start;  // per id, into occ (size ids + 1)
    std::vector<std::int32_t> occ;        // positions grouped by id, ascending within a group
    std::vector<std::vector<char32_t>> cps;
    std::vector<std::vector<char32_t>> sorted;
    std::vector<bool> decoded;
  };
  static std::size_t idx(int row) { return static_cast<std::size_t>(row); }
  void decode(int side, int row);

  Side sides_[2];
};

}  // namespace matching
