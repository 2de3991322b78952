# The .xlsx reader: library xlsx_reader and its tests.
add_library(xlsx_reader INTERFACE)
target_link_libraries(xlsx_reader INTERFACE xlsx_model)
