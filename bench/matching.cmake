# Row matching: similarity ratio against Python difflib, and the alignment on large sheets.
add_executable(matching_bench ${CMAKE_CURRENT_SOURCE_DIR}/matching_bench.cpp)
target_link_libraries(matching_bench PRIVATE matching benchmark::benchmark)
