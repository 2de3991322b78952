# Tests written in Python: the JSON summary read by Python's json module and checked against the
# report, and the many-comparisons example script.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME json_summary_matches_report
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/scripts/json_summary_test.py
                 $<TARGET_FILE:velmora> examples/sample.xlsx 改訂前 改訂後
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
add_test(NAME many_comparisons_example
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/scripts/many_comparisons_test.py
                 $<TARGET_FILE:velmora> examples/many_comparisons.sh examples/sample.xlsx 改訂前 改訂後
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
