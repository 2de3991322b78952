# Columns matched by their headers against a plain run, as whole program runs.
add_executable(columns_bench ${CMAKE_CURRENT_SOURCE_DIR}/columns_bench.cpp)
target_link_libraries(columns_bench PRIVATE bench_support xlsx benchmark::benchmark)
target_compile_definitions(columns_bench PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>")
add_dependencies(columns_bench velmora)
