# Debian packages, made by CPack from the install components
# (scripts/package.sh builds them and checks them with lintian):
#
#   velto                 the programs, the adaptor pane, the systemd user unit,
#                         the menu and autostart entries, icons, metainfo,
#                         manual pages (Programs VeltoPrefPane VeltoAdaptor
#                         Desktop Manuals)
#   libveltococoa0        libVeltoCocoa.so.0 (Library)
#   libveltoprefpanekit0  libVeltoPrefPaneKit.so.0, for the host and its panes
#                         (VeltoPrefPaneKit)
#   libveltococoa-dev     headers, the link-time library names, VeltoCocoa.pc
#                         (Development)
#
# Dependencies on Debian's libraries come from dpkg-shlibdeps; those between
# the four from the component dependencies, at this exact version.
include_guard(GLOBAL)

set(VELTO_PACKAGE_MAINTAINER "Velto maintainers <maintainers@users.noreply.c-seed-cdf0f87c.example>"
  CACHE STRING "The Maintainer of the Debian packages")
set(VELTO_PACKAGE_RELEASE 1 CACHE STRING "The Debian revision of the packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velto)
set(CPACK_PACKAGE_VENDOR "The Velto developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${VELTO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELTO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "${VELTO_PACKAGE_RELEASE}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The programs are installed for the prefix the build was configured for (the
# package build uses /usr); DESTDIR keeps CMAKE_INSTALL_PREFIX that prefix
# while CPack stages, so files written at install time name /usr, not the
# staging folder.
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps must find the suite's own libraries, which are in the other
# packages' staging folders (beside the one it runs in); the dependencies on
# those packages come from the component dependencies below.
if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
      "../LibVeltoCocoa${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}"
      "../LibVeltoPrefPaneKit${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")
endif()
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# Every package carries its copyright file and Debian changelog, compressed
# without a time stamp. Installed only for the packages (EXCLUDE_FROM_ALL).
set(_velto_changelog "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian.gz")
add_custom_command(OUTPUT "${_velto_changelog}"
  COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/packaging/debian/changelog"
          "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian"
  COMMAND gzip -9nf "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian"
  DEPENDS "${PROJECT_SOURCE_DIR}/packaging/debian/changelog"
  VERBATIM)
add_custom_target(velto_debian_changelog ALL DEPENDS "${_velto_changelog}")

# _velto_package(NAME package GROUP group COMPONENTS ... SECTION s SUMMARY text
#                DESCRIPTION lines...)
# One package: its CPack variables (set before include(CPack), which writes
# them out) and the components it is made of, with its copyright file and
# changelog as a component of their own.
function(_velto_package)
  cmake_parse_arguments(ARG "" "NAME;GROUP;SECTION;SUMMARY" "COMPONENTS;DESCRIPTION" ${ARGN})
  string(TOUPPER "${ARG_GROUP}" upper)
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/debian/copyright" "${_velto_changelog}"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${ARG_NAME}"
          COMPONENT ${ARG_GROUP}Docs EXCLUDE_FROM_ALL)
  # Lines of the extended description as given (lintian wants them short).
  string(REPLACE ";" "\n" description "${ARG_DESCRIPTION}")
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME "${ARG_NAME}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION "${ARG_SECTION}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_DESCRIPTION "${ARG_SUMMARY}\n${description}" PARENT_SCOPE)
  set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} ${ARG_COMPONENTS} ${ARG_GROUP}Docs PARENT_SCOPE)
  set_property(GLOBAL APPEND PROPERTY VELTO_PACKAGE_GROUPS ${ARG_GROUP})
  set_property(GLOBAL PROPERTY VELTO_PACKAGE_${ARG_GROUP}_COMPONENTS ${ARG_COMPONENTS} ${ARG_GROUP}Docs)
endfunction()

set(CPACK_COMPONENTS_ALL "")
_velto_package(NAME velto GROUP Velto SECTION net
  COMPONENTS Programs VeltoPrefPane VeltoAdaptor Desktop Manuals
  SUMMARY "manager for a USB 802.11b wireless adaptor"
  DESCRIPTION
    "Velto manages one Velto USB 802.11b wireless adaptor on the desktop."
    "A status item in the panel shows the link quality, the network and"
    "the data rate and turns the radio on and off. The Velto Adaptor"
    "settings (velto-prefs) show the adaptor's status and settings, the"
    "networks in range and the preferred networks with their WEP keys. The"
    "launcher veltoStatD, started by the session's autostart or by a systemd"
    "user unit, shows the status item whenever the card is plugged in."
    "."
    "The simulated adaptor driver velto-simd and its control tool"
    "velto-simctl stand in for the card in demonstrations.")
_velto_package(NAME libveltococoa0 GROUP LibVeltoCocoa SECTION libs
  COMPONENTS Library
  SUMMARY "Velto wireless adaptor library"
  DESCRIPTION
    "libVeltoCocoa gives programs the Velto adaptor's driver methods as"
    "plain C calls, the model classes (network records, WEP keys, scan"
    "entries) and the adaptor controller.")
_velto_package(NAME libveltoprefpanekit0 GROUP LibVeltoPrefPaneKit SECTION libs
  COMPONENTS VeltoPrefPaneKit
  SUMMARY "Velto preference pane kit"
  DESCRIPTION
    "The base class, plug-in interface and bundle loading shared by the"
    "Velto preferences host velto-prefs and its preference panes.")
_velto_package(NAME libveltococoa-dev GROUP LibVeltoCocoaDev SECTION libdevel
  COMPONENTS Development
  SUMMARY "Velto wireless adaptor library (development files)"
  DESCRIPTION
    "Headers, the link-time library names and the pkg-config file"
    "VeltoCocoa.pc for programs that use libVeltoCocoa, and the headers of"
    "the preference pane kit for preference panes.")
set(CPACK_DEBIAN_VELTO_PACKAGE_RECOMMENDS "qt6-wayland")

# Between the packages, at this very version: dpkg-shlibdeps finds the
# suite's libraries but knows no package for them. Appended to by
# dpkg-shlibdeps' own list.
set(_velto_version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(CPACK_DEBIAN_VELTO_PACKAGE_DEPENDS "libveltococoa0 (= ${_velto_version}), libveltoprefpanekit0 (= ${_velto_version})")
set(CPACK_DEBIAN_LIBVELTOCOCOADEV_PACKAGE_DEPENDS
    "libveltococoa0 (= ${_velto_version}), libveltoprefpanekit0 (= ${_velto_version}), qt6-base-dev")

# The libraries are registered with the dynamic linker through dpkg's
# ldconfig trigger (CPack's own maintainer scripts still call ldconfig too).
set(CPACK_DEBIAN_LIBVELTOCOCOA_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/debian/library/triggers")
set(CPACK_DEBIAN_LIBVELTOPREFPANEKIT_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/debian/library/triggers")

# Files under /etc are the administrator's: dpkg keeps their changes on
# upgrades when they are listed as conffiles. That is the autostart entry,
# when it goes to /etc (see desktop/CMakeLists.txt).
if("${VELTO_XDG_AUTOSTART_DIR}" STREQUAL "")
  if(CPACK_PACKAGING_INSTALL_PREFIX MATCHES "^/(usr/?)?$")
    set(_velto_autostart_dir /etc/xdg/autostart)
  else()
    set(_velto_autostart_dir "${CPACK_PACKAGING_INSTALL_PREFIX}/etc/xdg/autostart")
  endif()
elseif(IS_ABSOLUTE "${VELTO_XDG_AUTOSTART_DIR}")
  set(_velto_autostart_dir "${VELTO_XDG_AUTOSTART_DIR}")
else()
  set(_velto_autostart_dir "${CPACK_PACKAGING_INSTALL_PREFIX}/${VELTO_XDG_AUTOSTART_DIR}")
endif()
if(_velto_autostart_dir MATCHES "^/etc/")
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/packaging/conffiles" "${_velto_autostart_dir}/org.velto.VeltoStatD.desktop\n")
  set(CPACK_DEBIAN_VELTO_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_BINARY_DIR}/packaging/conffiles")
endif()

include(CPack)

# Between the packages: the programs need both libraries, the development
# files the libraries they name.
set(_velto_depends_Programs Library VeltoPrefPaneKit)
set(_velto_depends_VeltoPrefPane Library VeltoPrefPaneKit)
set(_velto_depends_VeltoAdaptor Library VeltoPrefPaneKit)
set(_velto_depends_Development Library VeltoPrefPaneKit)
get_property(_velto_groups GLOBAL PROPERTY VELTO_PACKAGE_GROUPS)
foreach(group IN LISTS _velto_groups)
  cpack_add_component_group(${group})
  get_property(components GLOBAL PROPERTY VELTO_PACKAGE_${group}_COMPONENTS)
  foreach(component IN LISTS components)
    cpack_add_component(${component} GROUP ${group} DEPENDS ${_velto_depends_${component}})
  endforeach()
endforeach()
