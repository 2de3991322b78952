# The .xlsx reader: library xlsx_reader and its tests.
add_library(xlsx_reader
  plain_xml_scanner.cpp
  reader.cpp
  reader_layout.cpp
  reader_pipe.cpp
  reader_shared_strings.cpp
  reader_sheet.cpp
  reader_styles.cpp
  reader_values.cpp
  text_budget.cpp
  xml_reader.cpp
  zip_reader.cpp
)
target_link_libraries(xlsx_reader PUBLIC xlsx_model PRIVATE PkgConfig::LIBZIP EXPAT::EXPAT Threads::Threads)
if(LIBISAL_FOUND)
  target_link_libraries(xlsx_reader PRIVATE PkgConfig::LIBISAL)
  target_compile_definitions(xlsx_reader PRIVATE VELMORA_HAVE_ISAL)
endif()
# Workbooks made from XML strings, for the tests, the benchmarks and the fuzzer.
if(BUILD_TESTING OR VELMORA_FUZZ)
  include(test_support/test_support.cmake)
endif()

# libFuzzer target over the whole reader; the root build instruments everything when fuzzing.
if(VELMORA_FUZZ)
  add_executable(xlsx_reader_fuzz fuzz/reader_fuzz.cpp)
  target_link_libraries(xlsx_reader_fuzz PRIVATE xlsx_reader xlsx_test_support)
  target_link_options(xlsx_reader_fuzz PRIVATE -fsanitize=fuzzer)
endif()

if(BUILD_TESTING)
  velmora_test(xlsx_reader_corpus_test SOURCES reader_corpus_test.cpp LIBS xlsx_reader)
  velmora_test(xlsx_reader_cells_test SOURCES reader_cells_test.cpp
               LIBS xlsx_reader xlsx_test_support)
  velmora_test(xlsx_reader_package_test SOURCES reader_package_test.cpp
               LIBS xlsx_reader xlsx_test_support)
  velmora_test(xlsx_reader_styles_test SOURCES reader_styles_test.cpp
               LIBS xlsx_reader xlsx_test_support)
  velmora_test(xlsx_plain_xml_scanner_test SOURCES plain_xml_scanner_test.cpp LIBS xlsx_reader)
  velmora_test(xlsx_reader_fixtures_test SOURCES reader_fixtures_test.cpp LIBS xlsx_reader)
  velmora_test(xlsx_reader_text_budget_test SOURCES reader_text_budget_test.cpp
               LIBS xlsx_reader xlsx_test_support)
endif()
