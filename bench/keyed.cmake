# Rows matched by key against the default comparison: on large in-memory tables, and as whole
# program runs.
add_executable(keyed_bench ${CMAKE_CURRENT_SOURCE_DIR}/keyed_bench.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/huge_heap_main.cpp)
target_link_libraries(keyed_bench PRIVATE app_cli report bench_support benchmark::benchmark)
target_compile_definitions(keyed_bench PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>")
add_dependencies(keyed_bench velmora)
