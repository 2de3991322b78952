# Two workbooks against one, as whole program runs side by side.
add_executable(two_books_bench ${CMAKE_CURRENT_SOURCE_DIR}/two_books_bench.cpp)
target_link_libraries(two_books_bench PRIVATE bench_support xlsx benchmark::benchmark)
target_compile_definitions(two_books_bench PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>")
add_dependencies(two_books_bench velmora)
