# Books of a few kilobytes whose cells show one 1 MiB shared string, as whole program runs.
add_executable(repeated_text_bench ${CMAKE_CURRENT_SOURCE_DIR}/repeated_text_bench.cpp)
target_link_libraries(repeated_text_bench PRIVATE xlsx_test_support benchmark::benchmark)
target_compile_definitions(repeated_text_bench PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>")
add_dependencies(repeated_text_bench velmora)
