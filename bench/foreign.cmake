# A workbook written the way other producers write it (XML text zipped with libzip), the floor
# every reader is measured against (inflate and expat with no handlers) and, with ISA-L, the codec
# floor of a whole comparison (inflating its sheets, deflating its report as the writer does).
add_library(bench_support STATIC ${CMAKE_CURRENT_SOURCE_DIR}/foreign_workbook.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/xml_floor.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/process_run.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/table_book.cpp)
target_include_directories(bench_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_support PUBLIC PkgConfig::LIBZIP EXPAT::EXPAT xlsx)
pkg_check_modules(BENCH_ISAL IMPORTED_TARGET libisal)
if(BENCH_ISAL_FOUND)
  target_sources(bench_support PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/codec_floor.cpp)
  target_link_libraries(bench_support PUBLIC PkgConfig::BENCH_ISAL)
  target_compile_definitions(bench_support PUBLIC VELMORA_BENCH_CODEC_FLOOR)
endif()
add_executable(bench_tools ${CMAKE_CURRENT_SOURCE_DIR}/bench_tools.cpp)
target_link_libraries(bench_tools PRIVATE bench_support xlsx)
