# test_soffice: runs a headless LibreOffice on written workbooks for tests.
add_library(test_soffice STATIC support/soffice.cpp)
target_include_directories(test_soffice PUBLIC ${PROJECT_SOURCE_DIR})
