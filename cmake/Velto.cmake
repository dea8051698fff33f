# Project-wide compiler settings.
add_compile_options(-Wall -Wextra)
if(VELTO_WERROR)
  add_compile_options(-Werror)
endif()

if(VELTO_TSAN)
  if(VELTO_SANITIZE)
    message(FATAL_ERROR "VELTO_TSAN and VELTO_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(VELTO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VELTO_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "VELTO_FUZZ needs clang (CXX=clang++)")
endif()
if(VELTO_FUZZ)
  # Coverage feedback from the libraries a fuzz target calls into, not only
  # from the target's own file: without it the fuzzer is blind past the
  # first call.
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

# velto_add_fuzzer(NAME SOURCES... LIBS ... SECONDS N): a libFuzzer target, run
# by ctest for a bounded time (label "fuzz"). Only built with VELTO_FUZZ.
function(velto_add_fuzzer name)
  cmake_parse_arguments(ARG "" "SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT VELTO_FUZZ)
    return()
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 30)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${ARG_SECONDS} -rss_limit_mb=2048 -print_final_stats=1)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# velto_add_layer(NAME SOURCES... [PUBLIC libs...] [PRIVATE libs...])
# One layer of libVeltoCocoa: a static, position-independent library that
# links only the layers below it. Its link check, a shared object of the
# layer alone linked with --no-undefined, makes a layer that reaches upward
# fail to link. The check is left out of the sanitizer and fuzzing builds,
# whose shared objects leave the runtimes' symbols to the program.
function(velto_add_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velto_add_layer(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  if(NOT VELTO_SANITIZE AND NOT VELTO_FUZZ AND NOT VELTO_TSAN)
    velto_add_whole_library(${name}_linkcheck LIBS ${name})
    target_link_options(${name}_linkcheck PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# velto_add_whole_library(NAME LIBS static-libs...): a shared library made of
# static libraries linked in whole. List them from the top layer down: each
# must come before the libraries it links, so that every archive is named
# once on the link line (twice would define its objects twice).
function(velto_add_whole_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  # CMake wants one source of the target's own; it is empty.
  set(empty "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
  if(NOT EXISTS "${empty}")
    file(WRITE "${empty}" "// ${name} is made of static libraries linked in whole.\n")
  endif()
  add_library(${name} SHARED "${empty}")
  string(REPLACE ";" "," whole "${ARG_LIBS}")
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${whole}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

include(GoogleTest)

# Test registration: every GoogleTest case and every Qt Test function is a
# ctest test of its own, named <program>.<case> (<program>.<Suite>.<Test> or
# <program>.<function>), found by asking the built program when ctest runs
# (so `ctest -N` lists them once the programs are built). A Qt Test function
# runs in a process of its own with initTestCase and cleanupTestCase around
# it; its data rows run together.
#
# velto_add_gtest(NAME SOURCES... [LIBS...] [LABELS...] [ENVIRONMENT VAR=value...] [TIMEOUT s])
# velto_add_qtest(NAME SOURCES... [LIBS...] [LABELS...] [ENVIRONMENT VAR=value...] [TIMEOUT s])
#
# LABELS, ENVIRONMENT and TIMEOUT apply to each case (TIMEOUT per case).
# velto_add_qtest turns on AUTOMOC, links Qt6::Test and runs the program on
# the offscreen platform unless ENVIRONMENT chooses another.
set(_VELTO_QTEST_DISCOVERY "${CMAKE_CURRENT_LIST_DIR}/VeltoQtTestDiscovery.cmake")

function(velto_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velto_add_gtest(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  # Listed at test time; a sanitized program on a busy machine takes longer
  # than the module's default of 5 s. Parameter values stay out of the names
  # (they may print addresses, which change from run to run).
  gtest_discover_tests(${name} TEST_PREFIX "${name}." TEST_LIST ${name}_TESTS
                       DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_TYPES NO_PRETTY_VALUES)
  _velto_case_properties(${name} LABELS "${ARG_LABELS}" ENVIRONMENT "${ARG_ENVIRONMENT}" TIMEOUT "${ARG_TIMEOUT}"
    RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
endfunction()

function(velto_add_qtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velto_add_qtest(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  set(environment QT_QPA_PLATFORM=offscreen ${ARG_ENVIRONMENT})

  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  # Bracket arguments keep the environment's list in one piece.
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS [==[$<TARGET_FILE:${name}>]==])
  if(NOT EXISTS [==[${tests_file}]==] OR
     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${name}>]==] OR
     NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include([==[${_VELTO_QTEST_DISCOVERY}]==])
    velto_discover_qtest_functions(
      NAME [==[${name}]==]
      EXECUTABLE [==[$<TARGET_FILE:${name}>]==]
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      ENVIRONMENT [==[${environment}]==]
      CMAKE_COMMAND [==[${CMAKE_COMMAND}]==]
      TESTS_FILE [==[${tests_file}]==])
  endif()
  include([==[${tests_file}]==])
else()
  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
  _velto_case_properties(${name} LABELS "${ARG_LABELS}" ENVIRONMENT "${environment}" TIMEOUT "${ARG_TIMEOUT}"
    RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
endfunction()

# Properties of every case of program `name`, set once ctest has the list of
# its cases (${name}_TESTS, set by the discovery).
function(_velto_case_properties name)
  cmake_parse_arguments(ARG "" "TIMEOUT;RESOURCE_LOCK" "LABELS;ENVIRONMENT" ${ARGN})
  set(properties "")
  foreach(property LABELS ENVIRONMENT TIMEOUT RESOURCE_LOCK)
    if(NOT "${ARG_${property}}" STREQUAL "")
      string(APPEND properties " ${property} [==[${ARG_${property}}]==]")
    endif()
  endforeach()
  if(properties STREQUAL "")
    return()
  endif()
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${file}"
"if(${name}_TESTS)
  set_tests_properties(\${${name}_TESTS} PROPERTIES${properties})
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()
