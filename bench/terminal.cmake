# Runs without a report against full runs, and the text form of a large book, as whole program
# runs.
add_executable(terminal_bench ${CMAKE_CURRENT_SOURCE_DIR}/terminal_bench.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/small_spawner.cpp)
target_link_libraries(terminal_bench PRIVATE bench_support benchmark::benchmark)
target_compile_definitions(terminal_bench PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>")
add_dependencies(terminal_bench velmora)
