# Rows matched by key against the default comparison, on large in-memory tables.
add_executable(keyed_bench ${CMAKE_CURRENT_SOURCE_DIR}/keyed_bench.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/huge_heap_main.cpp)
target_link_libraries(keyed_bench PRIVATE app_cli report benchmark::benchmark)
