# Run by ctest (see velto_add_qtest in Velto.cmake): asks a Qt Test program
# for its test functions (-functions) and writes one ctest test per function
# to TESTS_FILE, with the list of their names in <NAME>_TESTS.

function(velto_discover_qtest_functions)
  cmake_parse_arguments(ARG "" "NAME;EXECUTABLE;WORKING_DIRECTORY;ENVIRONMENT;CMAKE_COMMAND;TESTS_FILE" "" ${ARGN})
  execute_process(
    COMMAND "${ARG_CMAKE_COMMAND}" -E env ${ARG_ENVIRONMENT} "${ARG_EXECUTABLE}" -functions
    WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
    TIMEOUT 60
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARG_EXECUTABLE} -functions failed (${result}):\n${output}\n${errors}")
  endif()

  set(script "")
  set(names "")
  string(REPLACE "\n" ";" lines "${output}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
      continue()
    endif()
    set(function "${CMAKE_MATCH_1}")
    set(test "${ARG_NAME}.${function}")
    list(APPEND names "${test}")
    string(APPEND script
      "add_test([==[${test}]==] [==[${ARG_EXECUTABLE}]==] [==[${function}]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${ARG_WORKING_DIRECTORY}]==])\n")
  endforeach()
  if(names STREQUAL "")
    message(FATAL_ERROR "${ARG_EXECUTABLE} -functions listed no test function:\n${output}")
  endif()
  string(APPEND script "set([==[${ARG_NAME}_TESTS]==] [==[${names}]==])\n")
  file(WRITE "${ARG_TESTS_FILE}" "${script}")
endfunction()
