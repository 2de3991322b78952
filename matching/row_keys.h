#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/model/worksheet.h"

namespace matching {

// The key of `row`: the text forms of the cells of `columns` taken together (the row text's forms,
// each followed by a separator so that "1","23" and "12","3" differ). Empty when every key cell
// is empty or white space only: such a row has no key.
std::string row_key(const xlsx::Worksheet& ws, int row, const std::vector<int>& columns);

// The keys of a sheet's rows (row r at r - 1), "" for a row without a key, with a hash of each.
// The texts lie one after another in one block and the hash is taken as a key is added, while its
// text is in the cache: matching a million rows then reads keys in large sequential runs instead
// of a string object per row.
class RowKeys {
 public:
  // How a key's hash is taken: std::hash of its text, unless a table is to meet keys of one hash.
  using Hash = std::uint64_t (*)(std::string_view key);
  static std::uint64_t text_hash(std::string_view key);

  RowKeys() = default;
  // Implicit, so that a table written out as texts takes its keys as they are.
  RowKeys(const std::vector<std::string>& keys,  // NOLINT(google-explicit-constructor)
          Hash hash = text_hash);

  // Adds the key of `row` of `ws` over `columns`, as row_key makes it.
  void add_row(const xlsx::Worksheet& ws, int row, const std::vector<int>& columns);
  void add(std::string_view key);
  // Adds the keys of `more`, the rows below these.
  void append(RowKeys more);
  void reserve(std::size_t rows);

  std::size_t size() const { return hashes_.size(); }
  bool empty() const { return hashes_.empty(); }
  std::string_view key(std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(start, ends_[i] - start);
  }
  bool blank(std::size_t i) const { return ends_[i] == (i == 0 ? 0 : ends_[i - 1]); }
  std::uint64_t hash(std::size_t i) const { return hashes_[i]; }
  // Ask for what key(i) reads, ahead of reading it out of order: where the key lies, and once that
  // is in the cache, its text. Inlined where they are called, as a call that only prefetches is
  // dropped.
  [[gnu::always_inline]] void prefetch_place(std::size_t i) const {
    __builtin_prefetch(&ends_[i == 0 ? 0 : i - 1]);
  }
  [[gnu::always_inline]] void prefetch_text(std::size_t i) const {
    __builtin_prefetch(bytes_.data() + (i == 0 ? 0 : ends_[i - 1]));
  }

 private:
  void close_key(std::size_t start);

  Hash hash_ = text_hash;
  std::string bytes_;
  std::vector<std::size_t> ends_;
  std::vector<std::uint64_t> hashes_;
};

}  // namespace matching
