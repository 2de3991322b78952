# Helpers for tests that build workbooks from XML strings.
add_library(xlsx_test_support STATIC test_support/zip_parts.cpp
                                     test_support/repeated_text_books.cpp)
target_include_directories(xlsx_test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(xlsx_test_support PUBLIC xlsx_model PkgConfig::LIBZIP)
