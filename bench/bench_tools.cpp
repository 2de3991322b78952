// Stand-alone pieces of the benchmarks, for timing them as whole processes:
//   bench_tools write <path> [rows]   writes the foreign workbook (100 000 rows a side)
//   bench_tools floor <path> <part>...  inflates and parses the parts with expat, no handlers
//   bench_tools table <path> <rows>     writes sheets L and R of `rows` rows by 10 columns with
//                                       the project's writer, for runs at 100 000 and 1 000 000
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "bench/foreign_workbook.h"
#include "bench/xml_floor.h"
#include "xlsx/model/workbook.h"
#include "xlsx/write/writer.h"

namespace {

void fill_row(xlsx::Worksheet& ws, int row, int key, bool changed) {
  std::string text = "K-" + std::to_string(100000 + key);
  ws.set_value(row, 1, text);
  text = "品目 " + std::to_string(key % 1013);
  ws.set_value(row, 2, text);
  ws.set_value(row, 3, static_cast<std::int64_t>(changed ? -1 : key * 13 % 100000));
  ws.set_value(row, 4, key * 0.125);
  for (int c = 5; c <= 10; ++c) {
    text = "v" + std::to_string((key * 31 + c) % 997);
    ws.set_value(row, c, text);
  }
}

// Keys 1..rows on the left; on the right every 50th is changed and every 97th is missing.
void write_table(const char* path, int rows) {
  xlsx::Workbook wb;
  auto& left = wb.add_sheet("L");
  auto& right = wb.add_sheet("R");
  int r = 0;
  for (int key = 1; key <= rows; ++key) {
    fill_row(left, key, key, false);
    if (key % 97 != 0) fill_row(right, ++r, key, key % 50 == 0);
  }
  xlsx::write_workbook(wb, path);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string_view command = argc > 2 ? argv[1] : "";
    if (command == "write") {
      const int rows = argc > 3 ? std::atoi(argv[3]) : 100000;
      const auto book = bench::write_foreign_workbook(argv[2], rows);
      std::printf("%s: %zu bytes of sheet XML\n", argv[2], book.sheet_xml_bytes);
      return 0;
    }
    if (command == "table" && argc > 3) {
      write_table(argv[2], std::atoi(argv[3]));
      return 0;
    }
    if (command == "floor" && argc > 3) {
      std::vector<std::string> parts(argv + 3, argv + argc);
      std::printf("%zu bytes parsed\n", bench::inflate_and_parse(argv[2], parts));
      return 0;
    }
    std::fprintf(
        stderr,
        "usage: bench_tools write <path> [rows] | floor <path> <part>... | table <path> <rows>\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_tools: %s\n", e.what());
    return 1;
  }
}
