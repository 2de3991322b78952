# The .xlsx writer: a million styled cells to disk.
add_executable(writer_bench writer_bench.cpp)
target_link_libraries(writer_bench PRIVATE xlsx_writer benchmark::benchmark)
