# A workbook written the way other producers write it (XML text zipped with libzip), and the
# floor every reader is measured against (inflate and expat with no handlers).
add_library(bench_support STATIC ${CMAKE_CURRENT_SOURCE_DIR}/foreign_workbook.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/xml_floor.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/process_run.cpp)
target_include_directories(bench_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_support PUBLIC PkgConfig::LIBZIP EXPAT::EXPAT)
add_executable(bench_tools ${CMAKE_CURRENT_SOURCE_DIR}/bench_tools.cpp)
target_link_libraries(bench_tools PRIVATE bench_support)
