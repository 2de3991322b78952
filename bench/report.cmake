# The detail sheet builder on a large in-memory sheet pair.
add_executable(detail_sheet_bench ${CMAKE_CURRENT_SOURCE_DIR}/detail_sheet_bench.cpp)
target_link_libraries(detail_sheet_bench PRIVATE job report benchmark::benchmark)
