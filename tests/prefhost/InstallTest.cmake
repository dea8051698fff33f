# Installs the pane kit, velto-prefs and the test bundle into a scratch prefix
# and checks the installed layout works on its own: the plug-in's run path
# resolves the kit inside the prefix, and the installed host finds its default
# pane folder and runs the test pane.
foreach(var BUILD_DIR PREFIX LIBDIR BINDIR PANES_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "InstallTest.cmake: ${var} not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
foreach(component VeltoPrefPane VeltoPrefPaneKit VeltoPrefPaneTests)
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}" --component ${component}
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "installing component ${component} failed (${rc})")
  endif()
endforeach()

set(bundle "${PREFIX}/${PANES_DIR}/Velto Test.prefPane")
file(GLOB plugin "${bundle}/Contents/Linux/*.so")
foreach(path "${PREFIX}/${BINDIR}/velto-prefs" "${bundle}/Contents/Info.plist"
             "${bundle}/Contents/Resources/de.lproj/Velto.strings" "${plugin}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

# Resolve the plug-in's libraries with nothing but its own run path.
set(ENV{LD_LIBRARY_PATH} "")
execute_process(COMMAND ldd "${plugin}" OUTPUT_VARIABLE ldd_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR ldd_out MATCHES "not found")
  message(FATAL_ERROR "ldd ${plugin}:\n${ldd_out}")
endif()
string(REGEX MATCH "libVeltoPrefPaneKit\\.so[.0-9]* => ([^\n(]*[^\n( ])" kit_line "${ldd_out}")
get_filename_component(kit_found "${CMAKE_MATCH_1}" REALPATH)
get_filename_component(kit_installed "${PREFIX}/${LIBDIR}/libVeltoPrefPaneKit.so.0" REALPATH)
if(NOT kit_found OR NOT kit_found STREQUAL kit_installed)
  message(FATAL_ERROR "the installed plug-in takes the kit from \"${kit_found}\", not ${kit_installed}:\n${ldd_out}")
endif()

set(ENV{QT_QPA_PLATFORM} offscreen)
unset(ENV{VELTO_PREFPANES_DIR})
execute_process(COMMAND "${PREFIX}/${BINDIR}/velto-prefs" --smoke-test "${bundle}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installed velto-prefs --smoke-test failed (${rc}):\n${err}")
endif()
# No adaptor pane is installed by this test: the default must be looked for
# in the prefix's pane folder.
execute_process(COMMAND "${PREFIX}/${BINDIR}/velto-prefs" --smoke-test
                RESULT_VARIABLE rc ERROR_VARIABLE err)
string(FIND "${err}" "${PREFIX}/${PANES_DIR}/Velto Adaptor.prefPane: no such pane bundle" at)
if(NOT rc EQUAL 1 OR at EQUAL -1)
  message(FATAL_ERROR "velto-prefs without a bundle (${rc}):\n${err}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
