# The .xlsx writer: library xlsx_writer and its tests.
add_library(xlsx_writer INTERFACE)
target_link_libraries(xlsx_writer INTERFACE xlsx_model)
