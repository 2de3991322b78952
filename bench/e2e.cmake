# The whole program end to end on a large workbook, with a break-down by stage.
add_executable(e2e_bench ${CMAKE_CURRENT_SOURCE_DIR}/e2e_bench.cpp
                         ${CMAKE_CURRENT_SOURCE_DIR}/huge_heap_main.cpp
                         ${CMAKE_CURRENT_SOURCE_DIR}/small_spawner.cpp)
target_link_libraries(e2e_bench PRIVATE app_cli bench_support benchmark::benchmark)
target_compile_definitions(e2e_bench PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>")
add_dependencies(e2e_bench velmora)
