# The detail sheet builder on a large in-memory sheet pair.
add_executable(detail_sheet_bench ${CMAKE_CURRENT_SOURCE_DIR}/detail_sheet_bench.cpp
                                  ${CMAKE_CURRENT_SOURCE_DIR}/huge_heap_main.cpp)
target_link_libraries(detail_sheet_bench PRIVATE app_cli report benchmark::benchmark)
