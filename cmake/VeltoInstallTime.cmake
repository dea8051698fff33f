# Included by the install code of velto_install_configured
# (cmake/VeltoInstallConfigured.cmake): runs at install time, when
# CMAKE_INSTALL_PREFIX is the prefix installed to.
include_guard(GLOBAL)

function(_velto_full_dir out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# A path as the value of a desktop entry key of type string: a backslash is
# written doubled.
function(_velto_desktop_string out text)
  if(text MATCHES "[\r\n]")
    message(FATAL_ERROR "a desktop entry cannot name \"${text}\" (it holds a line break)")
  endif()
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# One argument of a desktop entry's Exec key: quoted when it holds a reserved
# character, with \ " ` $ escaped inside the quotes; then written as a string
# value (backslashes doubled again), and % doubled so it is no field code.
function(_velto_exec_arg out arg)
  set(quote FALSE)
  foreach(reserved " " "\t" "\"" "'" "\\" ">" "<" "~" "|" "&" ";" "$" "*" "?" "#" "(" ")" "`")
    string(FIND "${arg}" "${reserved}" at)
    if(NOT at EQUAL -1)
      set(quote TRUE)
    endif()
  endforeach()
  if(quote)
    string(REPLACE "\\" "\\\\" arg "${arg}")
    foreach(special "\"" "`" "$")
      string(REPLACE "${special}" "\\${special}" arg "${arg}")
    endforeach()
    set(arg "\"${arg}\"")
  endif()
  _velto_desktop_string(arg "${arg}")
  string(REPLACE "%" "%%" arg "${arg}")
  set(${out} "${arg}" PARENT_SCOPE)
endfunction()

function(velto_configure_installed)
  cmake_parse_arguments(ARG "GZIP"
    "TEMPLATE;NAME;DESTINATION;WORK_DIR;VERSION;BINDIR;DATADIR;MANDIR;PANESDIR;UNITDIR;AUTOSTARTDIR" "" ${ARGN})
  set(PROJECT_VERSION "${ARG_VERSION}")
  _velto_full_dir(VELTO_BINDIR "${ARG_BINDIR}")
  _velto_full_dir(VELTO_DATADIR "${ARG_DATADIR}")
  _velto_full_dir(VELTO_MANDIR "${ARG_MANDIR}")
  _velto_full_dir(VELTO_PANESDIR "${ARG_PANESDIR}")
  _velto_full_dir(VELTO_UNITDIR "${ARG_UNITDIR}")
  if("${ARG_AUTOSTARTDIR}" STREQUAL "")
    # As GNUInstallDirs places the configuration folder: /etc for /usr.
    if(CMAKE_INSTALL_PREFIX MATCHES "^/(usr/?)?$")
      set(VELTO_AUTOSTARTDIR "/etc/xdg/autostart")
    else()
      set(VELTO_AUTOSTARTDIR "${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart")
    endif()
  else()
    _velto_full_dir(VELTO_AUTOSTARTDIR "${ARG_AUTOSTARTDIR}")
  endif()
  set(VELTO_APPLICATIONSDIR "${VELTO_DATADIR}/applications")
  set(VELTO_METAINFODIR "${VELTO_DATADIR}/metainfo")
  set(VELTO_MAN1DIR "${VELTO_MANDIR}/man1")

  _velto_exec_arg(VELTO_PREFS_EXEC "${VELTO_BINDIR}/velto-prefs")
  _velto_desktop_string(VELTO_PREFS_TRYEXEC "${VELTO_BINDIR}/velto-prefs")
  _velto_exec_arg(statd "${VELTO_BINDIR}/veltoStatD")
  _velto_exec_arg(status "${VELTO_BINDIR}/VeltoStatus")
  # In the foreground: the session (or systemd's autostart generator) keeps
  # the launcher as its own and ends it with the session.
  set(VELTO_STATD_EXEC "${statd} --foreground ${status}")
  _velto_desktop_string(VELTO_STATD_TRYEXEC "${VELTO_BINDIR}/veltoStatD")

  set(file "${ARG_WORK_DIR}/${ARG_NAME}")
  configure_file("${ARG_TEMPLATE}" "${file}" @ONLY)
  if(ARG_GZIP)
    find_program(gzip_program gzip REQUIRED)
    execute_process(COMMAND "${gzip_program}" -9nf "${file}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "gzip ${file} failed (${rc})")
    endif()
    set(file "${file}.gz")
  endif()
  file(INSTALL "${file}" DESTINATION "${VELTO_${ARG_DESTINATION}DIR}")
endfunction()
