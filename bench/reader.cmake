# The .xlsx reader over a generated 200 000 x 20 workbook.
add_executable(reader_bench reader_bench.cpp huge_heap_main.cpp)
target_link_libraries(reader_bench PRIVATE app_cli xlsx_reader xlsx_test_support benchmark::benchmark)
