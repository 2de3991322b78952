# End-to-end tests: the built velmora program on small workbooks, its report read back.
add_library(e2e_support STATIC program_run.cpp e2e_fixtures.cpp package_part.cpp)
target_include_directories(e2e_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(e2e_support PUBLIC xlsx PkgConfig::LIBZIP GTest::gtest)

foreach(name e2e_report_test e2e_command_line_test e2e_script_options_test e2e_clients_test
             e2e_two_books_test e2e_keys_test e2e_compare_options_test e2e_columns_test
             e2e_repeated_text_test)
  velmora_test(${name} SOURCES ${name}.cpp LIBS e2e_support)
  # The program under test, by its build path; the tests run it as a user would.
  target_compile_definitions(${name} PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>")
  add_dependencies(${name} velmora)
endforeach()
target_link_libraries(e2e_clients_test PRIVATE test_clients)
target_link_libraries(e2e_two_books_test PRIVATE test_clients)
target_link_libraries(e2e_script_options_test PRIVATE nlohmann_json::nlohmann_json)
target_link_libraries(e2e_keys_test PRIVATE nlohmann_json::nlohmann_json test_clients)
target_link_libraries(e2e_report_test PRIVATE xlsx_test_support)
target_link_libraries(e2e_repeated_text_test PRIVATE xlsx_test_support nlohmann_json::nlohmann_json)

# The program with a fault put in (a failing allocation while the detail rows are made, a full
# disk), for the command line's table of failures.
add_executable(velmora_faulty faulty_program.cpp)
target_include_directories(velmora_faulty PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(velmora_faulty PRIVATE app_cli xlsx_writer)
target_link_options(velmora_faulty PRIVATE -Wl,--wrap=write)
# ThreadSanitizer's static runtime brings operator new and delete in one object that is always
# linked whole, so this program's own operator new would be defined twice. With the runtime as a
# shared library the program's definition comes first, as it does over the C++ library's; the
# runtime still sees every block, since the replacement allocates with malloc, which it intercepts.
if(VELMORA_TSAN)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                  OUTPUT_VARIABLE sanitizer_runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  target_link_options(velmora_faulty PRIVATE -shared-libsan)
  set_target_properties(velmora_faulty PROPERTIES BUILD_RPATH ${sanitizer_runtime_dir})
endif()
target_compile_definitions(e2e_command_line_test PRIVATE
                           VELMORA_FAULTY_PROGRAM="$<TARGET_FILE:velmora_faulty>")
add_dependencies(e2e_command_line_test velmora_faulty)
target_link_libraries(e2e_compare_options_test
                      PRIVATE test_clients xlsx_test_support nlohmann_json::nlohmann_json)
target_link_libraries(e2e_columns_test PRIVATE nlohmann_json::nlohmann_json test_clients)
