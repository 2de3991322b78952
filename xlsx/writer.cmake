# The .xlsx writer: library xlsx_writer and its tests.
add_library(xlsx_writer
  ordered_blocks.cpp
  save_destination.cpp
  streamed_rows.cpp
  task_pool.cpp
  unfinished_saves.cpp
  writer.cpp
  writer_package.cpp
  writer_shared_strings.cpp
  writer_sheet.cpp
  writer_sheet_data.cpp
  writer_styles.cpp
  writer_table.cpp
  writer_workbook.cpp
  xml_writer.cpp
  zip_writer.cpp
)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
find_package(ZLIB REQUIRED)
target_link_libraries(xlsx_writer PUBLIC xlsx_model PRIVATE PkgConfig::LIBDEFLATE
                      ZLIB::ZLIB Threads::Threads)
if(LIBISAL_FOUND)
  target_link_libraries(xlsx_writer PRIVATE PkgConfig::LIBISAL)
  target_compile_definitions(xlsx_writer PRIVATE VELMORA_HAVE_ISAL)
endif()

if(BUILD_TESTING)
  velmora_test(xlsx_writer_client_test SOURCES writer_client_test.cpp
               LIBS xlsx_writer test_clients)
  velmora_test(xlsx_writer_roundtrip_test SOURCES writer_roundtrip_test.cpp
               LIBS xlsx_writer xlsx_reader xlsx_test_support)
  velmora_test(xlsx_writer_save_test SOURCES writer_save_test.cpp LIBS xlsx_writer xlsx_reader)
  velmora_test(xlsx_writer_parts_test SOURCES writer_parts_test.cpp LIBS xlsx_writer xlsx_reader)
  velmora_test(xlsx_writer_row_stream_test SOURCES writer_row_stream_test.cpp
               LIBS xlsx_writer xlsx_reader)
  velmora_test(xlsx_ordered_blocks_test SOURCES ordered_blocks_test.cpp LIBS xlsx_writer)
  velmora_test(xlsx_writer_save_destination_test SOURCES writer_save_destination_test.cpp
               LIBS xlsx_writer xlsx_reader)
endif()
