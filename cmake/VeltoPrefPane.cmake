# Preference pane bundles.
#
# velto_add_prefpane_bundle(<plugin target>
#     NAME "Velto Adaptor"                     # bundle "<NAME>.prefPane", CFBundleName
#     IDENTIFIER org.velto.prefpane.adaptor    # CFBundleIdentifier
#     PRINCIPAL_CLASS CVNVeltoPrefPane         # NSPrincipalClass
#     [VERSION 0.1.0]                          # CFBundleVersion (default: the project's)
#     [RESOURCES file...]                      # copied flat into Contents/Resources
#     [RESOURCE_DIRS dir...]                   # copied with their contents, e.g. en.lproj
#     [COMPONENT name]                         # install component (default VeltoPrefPane)
#     [EXCLUDE_FROM_ALL])                      # install only when the component is asked for
#
# The plug-in target must be a MODULE (or SHARED) library. The bundle is built
# in ${VELTO_PREFPANES_BUILD_DIR}/<NAME>.prefPane and installed to
# ${VELTO_PREFPANES_INSTALL_DIR}/<NAME>.prefPane; the plug-in's run path finds
# the libraries of ${CMAKE_INSTALL_LIBDIR} from both places. The target gets
# the properties VELTO_PREFPANE_BUNDLE_DIR (build tree) and
# VELTO_PREFPANE_INSTALL_DIR (installed, absolute).
include_guard(GLOBAL)
include(GNUInstallDirs)

# Where pane bundles live: in the build tree, and under the install prefix
# (relative to it, and absolute).
set(VELTO_PREFPANES_BUILD_DIR "${CMAKE_BINARY_DIR}/prefpanes")
set(VELTO_PREFPANES_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/velto/PreferencePanes")
set(VELTO_PREFPANES_INSTALL_FULL_DIR "${CMAKE_INSTALL_FULL_LIBDIR}/velto/PreferencePanes")
# The plug-in's folder inside Contents.
set(VELTO_PREFPANE_PLUGIN_DIR "Linux")

function(_velto_xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(velto_add_prefpane_bundle target)
  cmake_parse_arguments(ARG "EXCLUDE_FROM_ALL" "NAME;IDENTIFIER;PRINCIPAL_CLASS;VERSION;COMPONENT"
                        "RESOURCES;RESOURCE_DIRS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velto_add_prefpane_bundle(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required NAME IDENTIFIER PRINCIPAL_CLASS)
    if(NOT ARG_${required})
      message(FATAL_ERROR "velto_add_prefpane_bundle(${target}): ${required} is required")
    endif()
  endforeach()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "velto_add_prefpane_bundle: no target ${target}")
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "MODULE_LIBRARY" AND NOT type STREQUAL "SHARED_LIBRARY")
    message(FATAL_ERROR "velto_add_prefpane_bundle(${target}): the plug-in must be a MODULE or SHARED library, not ${type}")
  endif()
  if(ARG_NAME MATCHES "[/\\\\]")
    message(FATAL_ERROR "velto_add_prefpane_bundle(${target}): NAME \"${ARG_NAME}\" must not contain a slash")
  endif()
  if(NOT ARG_VERSION)
    set(ARG_VERSION "${PROJECT_VERSION}")
  endif()
  if(NOT ARG_COMPONENT)
    set(ARG_COMPONENT VeltoPrefPane)
  endif()
  set(exclude "")
  if(ARG_EXCLUDE_FROM_ALL)
    set(exclude EXCLUDE_FROM_ALL)
  endif()

  set(bundle "${VELTO_PREFPANES_BUILD_DIR}/${ARG_NAME}.prefPane")
  set(install_bundle "${VELTO_PREFPANES_INSTALL_DIR}/${ARG_NAME}.prefPane")

  # From the installed plug-in's folder back up to the library folder, where
  # libVeltoCocoa and libVeltoPrefPaneKit are installed. In the build tree
  # CMake's own build run path already names the folders of linked libraries.
  file(RELATIVE_PATH to_libdir "/prefix/${install_bundle}/Contents/${VELTO_PREFPANE_PLUGIN_DIR}"
                               "/prefix/${CMAKE_INSTALL_LIBDIR}")
  # $<1:...> keeps multi-configuration generators from adding a folder.
  set_target_properties(${target} PROPERTIES
    AUTOMOC ON
    LIBRARY_OUTPUT_DIRECTORY "$<1:${bundle}/Contents/${VELTO_PREFPANE_PLUGIN_DIR}>"
    INSTALL_RPATH "$ORIGIN/${to_libdir}"
    VELTO_PREFPANE_BUNDLE_DIR "${bundle}"
    VELTO_PREFPANE_INSTALL_DIR "${CMAKE_INSTALL_PREFIX}/${install_bundle}")

  _velto_xml_escape(name "${ARG_NAME}")
  _velto_xml_escape(identifier "${ARG_IDENTIFIER}")
  _velto_xml_escape(principal "${ARG_PRINCIPAL_CLASS}")
  _velto_xml_escape(version "${ARG_VERSION}")
  file(GENERATE OUTPUT "${bundle}/Contents/Info.plist" CONTENT
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">
<plist version=\"1.0\">
<dict>
\t<key>CFBundleIdentifier</key>
\t<string>${identifier}</string>
\t<key>CFBundleName</key>
\t<string>${name}</string>
\t<key>CFBundleExecutable</key>
\t<string>${VELTO_PREFPANE_PLUGIN_DIR}/$<TARGET_FILE_NAME:${target}></string>
\t<key>NSPrincipalClass</key>
\t<string>${principal}</string>
\t<key>CFBundlePackageType</key>
\t<string>BNDL</string>
\t<key>CFBundleVersion</key>
\t<string>${version}</string>
\t<key>CFBundleShortVersionString</key>
\t<string>${version}</string>
</dict>
</plist>
")

  # Resources are copied at build time so that edits reach the bundle.
  set(resources_dir "${bundle}/Contents/Resources")
  file(MAKE_DIRECTORY "${resources_dir}")
  set(commands "")
  set(depends "")
  foreach(file IN LISTS ARG_RESOURCES)
    get_filename_component(file "${file}" ABSOLUTE)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different "${file}" "${resources_dir}/")
    list(APPEND depends "${file}")
  endforeach()
  foreach(dir IN LISTS ARG_RESOURCE_DIRS)
    get_filename_component(dir "${dir}" ABSOLUTE)
    get_filename_component(dir_name "${dir}" NAME)
    file(GLOB_RECURSE dir_files CONFIGURE_DEPENDS "${dir}/*")
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_directory "${dir}" "${resources_dir}/${dir_name}")
    list(APPEND depends ${dir_files})
  endforeach()
  if(commands)
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_bundle_resources.stamp")
    add_custom_command(OUTPUT "${stamp}" ${commands}
                       COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
                       DEPENDS ${depends}
                       COMMENT "Copying the resources of ${ARG_NAME}.prefPane"
                       VERBATIM)
    add_custom_target(${target}_bundle_resources DEPENDS "${stamp}")
    add_dependencies(${target} ${target}_bundle_resources)
  endif()

  install(TARGETS ${target}
          LIBRARY DESTINATION "${install_bundle}/Contents/${VELTO_PREFPANE_PLUGIN_DIR}"
          COMPONENT ${ARG_COMPONENT} ${exclude})
  install(FILES "${bundle}/Contents/Info.plist" DESTINATION "${install_bundle}/Contents"
          COMPONENT ${ARG_COMPONENT} ${exclude})
  install(DIRECTORY "${resources_dir}" DESTINATION "${install_bundle}/Contents"
          COMPONENT ${ARG_COMPONENT} ${exclude})
endfunction()
