# Fails unless the window module's only defined dynamic symbol is its entry, velmora_window_main.
# Run as: cmake -DMODULE=<path of velmora-window.so> -P module_exports_test.cmake
execute_process(COMMAND nm -D --defined-only ${MODULE} OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm could not read ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exported "")
foreach(line ${lines})
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  list(APPEND exported ${name})
endforeach()
if(NOT exported STREQUAL "velmora_window_main")
  list(LENGTH exported count)
  message(FATAL_ERROR "${MODULE} exports ${count} symbols, not only velmora_window_main: ${exported}")
endif()
