# What each comparison option costs against a plain run of the program.
add_executable(compare_options_bench ${CMAKE_CURRENT_SOURCE_DIR}/compare_options_bench.cpp)
target_link_libraries(compare_options_bench PRIVATE bench_support xlsx benchmark::benchmark)
target_compile_definitions(compare_options_bench PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>")
add_dependencies(compare_options_bench velmora)
