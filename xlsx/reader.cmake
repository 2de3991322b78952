# The .xlsx reader: library xlsx_reader and its tests.
add_library(xlsx_reader
  serial_date.cpp
)
target_link_libraries(xlsx_reader PUBLIC xlsx_model)
include(test_support/test_support.cmake)
velmora_test(xlsx_serial_date_test SOURCES serial_date_test.cpp LIBS xlsx_reader)
