# End-to-end tests of the terminal summary, runs without a report, the labels and git's use of
# the program (textconv and the example difftool wrapper in a scratch repository).
foreach(name e2e_terminal_test e2e_git_test)
  velmora_test(${name} SOURCES ${name}.cpp LIBS e2e_support)
  target_compile_definitions(${name} PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>")
  add_dependencies(${name} velmora)
endforeach()
target_link_libraries(e2e_terminal_test PRIVATE nlohmann_json::nlohmann_json)
target_compile_definitions(e2e_git_test
                           PRIVATE VELMORA_DIFFTOOL="${PROJECT_SOURCE_DIR}/examples/git/velmora-difftool")

# Books given as CSV files.
velmora_test(e2e_csv_test SOURCES e2e_csv_test.cpp LIBS e2e_support)
target_compile_definitions(e2e_csv_test PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>")
add_dependencies(e2e_csv_test velmora)
