#include "matching/row_keys.h"

#include <functional>
#include <utility>

#include "matching/text_form.h"

namespace matching {
namespace {

// Separates the key cells' text forms; a control character no cell text form ends with.
constexpr char key_separator = '\x1f';
// The bytes a key is expected to take, to reserve for many at once.
constexpr std::size_t key_bytes_expected = 16;

// Appends the key of `row` to `out`; false, with nothing appended, for a row without a key.
bool append_row_key(std::string& out, const xlsx::Worksheet& ws, int row,
                    const std::vector<int>& columns) {
  const std::size_t first = out.size();
  bool blank = true;
  for (int c : columns) {
    const std::size_t start = out.size();
    const xlsx::CellValue& v = ws.value(row, c);
    if (xlsx::has_value(v)) append_text_form(out, v);
    if (!strip_trailing_whitespace(std::string_view(out).substr(start)).empty()) blank = false;
    out += key_separator;
  }
  if (blank) out.resize(first);
  return !blank;
}

}  // namespace

std::string row_key(const xlsx::Worksheet& ws, int row, const std::vector<int>& columns) {
  std::string key;
  append_row_key(key, ws, row, columns);
  return key;
}

std::uint64_t RowKeys::text_hash(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

RowKeys::RowKeys(const std::vector<std::string>& keys, Hash hash) : hash_(hash) {
  reserve(keys.size());
  for (const std::string& key : keys) add(key);
}

void RowKeys::add_row(const xlsx::Worksheet& ws, int row, const std::vector<int>& columns) {
  const std::size_t start = bytes_.size();
  append_row_key(bytes_, ws, row, columns);
  close_key(start);
}

void RowKeys::add(std::string_view key) {
  const std::size_t start = bytes_.size();
  bytes_.append(key);
  close_key(start);
}

void RowKeys::close_key(std::size_t start) {
  ends_.push_back(bytes_.size());
  hashes_.push_back(hash_(std::string_view(bytes_).substr(start)));
}

void RowKeys::append(RowKeys more) {
  if (empty()) {
    *this = std::move(more);
    return;
  }
  const std::size_t shift = bytes_.size();
  bytes_.reserve(bytes_.size() + more.bytes_.size());
  bytes_.append(more.bytes_);
  ends_.reserve(ends_.size() + more.ends_.size());
  for (std::size_t end : more.ends_) ends_.push_back(shift + end);
  hashes_.insert(hashes_.end(), more.hashes_.begin(), more.hashes_.end());
}

void RowKeys::reserve(std::size_t rows) {
  ends_.reserve(rows);
  hashes_.reserve(rows);
  // Room for keys of a dozen characters and their separators; texts that grow past it double.
  bytes_.reserve(bytes_.size() + rows * key_bytes_expected);
}

}  // namespace matching
