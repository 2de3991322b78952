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
#include "bench/table_book.h"
#include "bench/xml_floor.h"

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
      bench::write_table_book(argv[2], std::atoi(argv[3]));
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
