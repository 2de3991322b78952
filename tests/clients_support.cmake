# test_clients: runs real spreadsheet applications (a headless LibreOffice, Gnumeric's
# ssconvert) on written workbooks for tests.
add_library(test_clients STATIC support/client_process.cpp support/gnumeric.cpp
            support/soffice.cpp)
target_include_directories(test_clients PUBLIC ${PROJECT_SOURCE_DIR})
