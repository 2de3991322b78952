# The .xlsx reader: library xlsx_reader and its tests.
add_library(xlsx_reader
  number_formats.cpp
  reader.cpp
  reader_layout.cpp
  reader_pipe.cpp
  reader_shared_strings.cpp
  reader_sheet.cpp
  reader_styles.cpp
  reader_values.cpp
  serial_date.cpp
  xml_reader.cpp
  zip_reader.cpp
)
target_link_libraries(xlsx_reader PUBLIC xlsx_model PRIVATE PkgConfig::LIBZIP EXPAT::EXPAT Threads::Threads)
include(test_support/test_support.cmake)
velmora_test(xlsx_serial_date_test SOURCES serial_date_test.cpp LIBS xlsx_reader)
velmora_test(xlsx_reader_corpus_test SOURCES reader_corpus_test.cpp LIBS xlsx_reader)
