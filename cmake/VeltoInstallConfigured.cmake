# Files that name installed programs and folders by absolute path (desktop
# entries, manual pages) are written at install time, for the prefix actually
# installed to (cmake --install --prefix, or CPack's), as the systemd unit is.
#
# velto_install_configured(COMPONENT name TEMPLATE file.in DESTINATION kind [GZIP])
#
# Installs file.in without its .in, configured (@VAR@ only) with the variables
# of cmake/VeltoInstallTime.cmake, into one of the folders kind:
#   APPLICATIONS  <datadir>/applications
#   AUTOSTART     the session's autostart folder (VELTO_XDG_AUTOSTART_DIR)
#   METAINFO      <datadir>/metainfo
#   MAN1          <mandir>/man1
# GZIP compresses it as manual pages are shipped (gzip -9n, so the same
# content makes the same file).
include_guard(GLOBAL)
set(_VELTO_INSTALL_TIME "${CMAKE_CURRENT_LIST_DIR}/VeltoInstallTime.cmake")

function(velto_install_configured)
  cmake_parse_arguments(ARG "GZIP" "COMPONENT;TEMPLATE;DESTINATION" "" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_COMPONENT OR NOT ARG_TEMPLATE OR NOT ARG_DESTINATION)
    message(FATAL_ERROR "velto_install_configured: COMPONENT, TEMPLATE and DESTINATION are needed")
  endif()
  if(NOT ARG_DESTINATION MATCHES "^(APPLICATIONS|AUTOSTART|METAINFO|MAN1)$")
    message(FATAL_ERROR "velto_install_configured: unknown DESTINATION ${ARG_DESTINATION}")
  endif()
  get_filename_component(template "${ARG_TEMPLATE}" ABSOLUTE)
  get_filename_component(name "${template}" NAME)
  string(REGEX REPLACE "\\.in$" "" name "${name}")
  set(gzip "")
  if(ARG_GZIP)
    set(gzip GZIP)
  endif()
  # The folders as configured: relative to the prefix, or absolute.
  install(CODE "
    include([==[${_VELTO_INSTALL_TIME}]==])
    velto_configure_installed(${gzip}
      TEMPLATE [==[${template}]==]
      NAME [==[${name}]==]
      DESTINATION ${ARG_DESTINATION}
      WORK_DIR [==[${CMAKE_CURRENT_BINARY_DIR}/installed]==]
      VERSION [==[${PROJECT_VERSION}]==]
      BINDIR [==[${CMAKE_INSTALL_BINDIR}]==]
      DATADIR [==[${CMAKE_INSTALL_DATADIR}]==]
      MANDIR [==[${CMAKE_INSTALL_MANDIR}]==]
      PANESDIR [==[${VELTO_PREFPANES_INSTALL_DIR}]==]
      UNITDIR [==[${VELTO_SYSTEMD_USER_UNIT_DIR}]==]
      AUTOSTARTDIR [==[${VELTO_XDG_AUTOSTART_DIR}]==])
  " COMPONENT ${ARG_COMPONENT})
endfunction()
