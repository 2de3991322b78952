# The whole program on a table of 100 000 and of 1 000 000 rows a side: how the time grows with
# the rows, and the peak memory against the sheets' XML, as whole program runs.
add_executable(growth_bench ${CMAKE_CURRENT_SOURCE_DIR}/growth_bench.cpp
                            ${CMAKE_CURRENT_SOURCE_DIR}/small_spawner.cpp)
target_link_libraries(growth_bench PRIVATE bench_support benchmark::benchmark)
target_compile_definitions(growth_bench PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>")
add_dependencies(growth_bench velmora)
