/*
 * Builds a workbook whose two sheets differ in a predictable way, then reopens the saved file as a
 * zip to total its worksheet XML. Cell values derive from the key alone, so rows with the same key
 * match on both sides unless marked changed.
 */
#include "bench/table_book.h"

#include <zip.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "xlsx/model/workbook.h"
#include "xlsx/write/writer.h"

namespace bench {
namespace {

void fill_row(xlsx::Worksheet& ws, int row, int key, bool changed) {
  std::string text = "K-" + std::to_string(100000 + key);
  ws.set_value(row, 1, text);
  text = "品目 " + std::to_string(key % 1013);
  ws.set_value(row, 2, text);
  // The remainder is not negative for these keys, so -1 always differs: key 50 has 650 on the
  // left.
  ws.set_value(row, 3, static_cast<std::int64_t>(changed ? -1 : key * 13 % 100000));
  ws.set_value(row, 4, key * 0.125);
  for (int c = 5; c <= 10; ++c) {
    text = "v" + std::to_string((key * 31 + c) % 997);
    ws.set_value(row, c, text);
  }
}

}  // namespace

std::size_t write_table_book(const std::filesystem::path& path, int rows) {
  xlsx::Workbook wb;
  auto& left = wb.add_sheet("L");
  auto& right = wb.add_sheet("R");
  int r = 0;
  for (int key = 1; key <= rows; ++key) {
    fill_row(left, key, key, false);
    // The right row advances for kept keys alone, leaving no gap: key 98 lands in row 97. A key
    // divisible by both 97 and 50, such as 4850, is missing rather than changed.
    if (key % 97 != 0) fill_row(right, ++r, key, key % 50 == 0);
  }
  xlsx::write_workbook(wb, path);
  return sheet_xml_bytes(path);
}

std::size_t sheet_xml_bytes(const std::filesystem::path& path) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (zip == nullptr) throw std::runtime_error(path.string() + ": cannot open it as a zip");
  std::size_t bytes = 0;
  const zip_int64_t entries = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t st;
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    const std::string_view name = st.name;
    // The suffix test leaves out relationship parts, which end in .rels; size is the uncompressed
    // length.
    if (name.starts_with("xl/worksheets/") && name.ends_with(".xml")) bytes += st.size;
  }
  zip_close(zip);
  return bytes;
}

}  // namespace bench
