# Installing the programs, the sysop's files and the manual pages, and the
# Debian package made from the same rules. The version comes from project().
include(GNUInstallDirs)

set(WMBLS_PACKAGE_MAINTAINER "Wimblestall maintainers <wmbls@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

# Programs. The installer is `setup` in the build tree and `wmbls-setup` on
# the PATH, where a program called `setup` would collide with others.
install(TARGETS wmbls RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS $<TARGET_FILE:setup> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME wmbls-setup)
# install(PROGRAMS) leaves stripping to us; `--strip` and CPack ask for it.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/wmbls-setup\")
  endif()")
foreach(program wmbls-monitor wmbls-launch)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The sysop's files to copy into the module's directory, the start script
# for the host game's nodes, and the front of SSH callers with accounts of
# their own.
install(FILES sysop/WIMBLEST.ANS sysop/INVENTS.DAT sysop/GLITCH.DAT
        DESTINATION ${CMAKE_INSTALL_DATADIR}/wmbls)
install(PROGRAMS sysop/wmbls-node.sh sysop/wmbls-ssh.sh DESTINATION ${CMAKE_INSTALL_DATADIR}/wmbls)
# The systemd units, where systemd looks for them under /usr and /usr/local,
# naming the programs of the prefix they are installed under.
file(GLOB WMBLS_SYSTEMD_UNITS CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/sysop/*.service ${CMAKE_SOURCE_DIR}/sysop/*.socket)
install(CODE "set(WMBLS_UNITS \"${WMBLS_SYSTEMD_UNITS}\")
  set(WMBLS_UNITS_BUILT \"${CMAKE_BINARY_DIR}/units\")")
install(SCRIPT cmake/install_units.cmake)
# The system user the units and the inetd line run as, and the directories
# it writes to: made by the package's postinst, or by systemd-sysusers and
# systemd-tmpfiles --create after `make install`.
install(FILES sysop/wmbls.sysusers DESTINATION lib/sysusers.d RENAME wmbls.conf)
install(FILES sysop/wmbls.tmpfiles DESTINATION lib/tmpfiles.d RENAME wmbls.conf)
# The rotation of the launcher's logs, where logrotate reads it: /etc for
# the package (prefix /usr), etc/ under any other prefix, from where the
# sysop links it into /etc/logrotate.d.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(logrotate_dir /etc/logrotate.d)
  else()
    set(logrotate_dir \"\${CMAKE_INSTALL_PREFIX}/etc/logrotate.d\")
  endif()
  file(INSTALL \"${CMAKE_SOURCE_DIR}/sysop/wmbls.logrotate\" DESTINATION \"\${logrotate_dir}\"
       RENAME wmbls PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)")
# Examples for running the nodes under inetd, where there are any.
file(GLOB WMBLS_SERVICE_EXAMPLES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/sysop/*inetd* ${CMAKE_SOURCE_DIR}/sysop/systemd/*
     ${CMAKE_SOURCE_DIR}/sysop/inetd/*)
# Their start scripts are installed executable, as inetd runs them.
set(WMBLS_SERVICE_EXAMPLE_SCRIPTS ${WMBLS_SERVICE_EXAMPLES})
list(FILTER WMBLS_SERVICE_EXAMPLE_SCRIPTS INCLUDE REGEX "\\.sh$")
list(FILTER WMBLS_SERVICE_EXAMPLES EXCLUDE REGEX "\\.sh$")
if(WMBLS_SERVICE_EXAMPLES)
  install(FILES ${WMBLS_SERVICE_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
if(WMBLS_SERVICE_EXAMPLE_SCRIPTS)
  install(PROGRAMS ${WMBLS_SERVICE_EXAMPLE_SCRIPTS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
# The fail2ban filter and jail of the login's refusals, laid out as under
# /etc/fail2ban.
install(DIRECTORY sysop/fail2ban/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/fail2ban)
install(FILES docs/SYSOP.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The licence as a machine-readable copyright file, made from LICENSE: the
# holder from its copyright line, its text from "Permission" on.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE WMBLS_LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" WMBLS_COPYRIGHT_LINE "${WMBLS_LICENSE}")
set(WMBLS_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(FIND "${WMBLS_LICENSE}" "Permission" WMBLS_LICENSE_START)
string(SUBSTRING "${WMBLS_LICENSE}" ${WMBLS_LICENSE_START} -1 WMBLS_LICENSE_TEXT)
string(STRIP "${WMBLS_LICENSE_TEXT}" WMBLS_LICENSE_TEXT)
# Continuation lines start with a blank, and an empty line is " .".
string(REGEX REPLACE "\n\n" "\n.\n" WMBLS_LICENSE_TEXT "${WMBLS_LICENSE_TEXT}")
string(REPLACE "\n" "\n " WMBLS_LICENSE_TEXT "${WMBLS_LICENSE_TEXT}")
file(WRITE ${CMAKE_BINARY_DIR}/doc/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${WMBLS_COPYRIGHT_HOLDER}
License: Expat
 ${WMBLS_LICENSE_TEXT}
")
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package's changelog, gzipped without a name or time in it so that two
# builds agree.
configure_file(sysop/debian/changelog ${CMAKE_BINARY_DIR}/doc/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
  COMMAND sh -c "gzip -9nc \"$1\" >\"$1.gz.tmp\" && mv \"$1.gz.tmp\" \"$1.gz\"" sh ${CMAKE_BINARY_DIR}/doc/changelog.Debian
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.Debian
  COMMENT "The package's changelog"
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages, from the scdoc sources with the version filled in; each is
# built as a page to read in place and gzipped for installing, dated by the
# last commit (or SOURCE_DATE_EPOCH) so that builds of one tree agree.
# scdoc is looked for when the pages are built: without it a build makes
# them not, with a warning, and the next build after it is installed does.
find_program(SCDOC scdoc)
if(NOT SCDOC)
  message(WARNING "scdoc not found: no manual pages until it is installed (make deps)")
endif()
set(WMBLS_MAN_PAGES)
foreach(page wmbls.6 wmbls-setup.8 wmbls-monitor.8 wmbls-launch.8)
  configure_file(docs/man/${page}.scd ${CMAKE_BINARY_DIR}/man/${page}.scd @ONLY)
  set(built ${CMAKE_BINARY_DIR}/man/${page})
  add_custom_command(
    OUTPUT ${built} ${built}.gz
    COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/build_manpage.sh scdoc gzip ${built} ${CMAKE_SOURCE_DIR}
    DEPENDS ${built}.scd ${CMAKE_SOURCE_DIR}/cmake/build_manpage.sh
    COMMENT "Manual page ${page}"
    VERBATIM)
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${built}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} OPTIONAL
          COMPONENT manpages)
  list(APPEND WMBLS_MAN_PAGES ${built})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${WMBLS_MAN_PAGES})

# The Debian package: `make deb`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wmbls)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "The Wimblestall of Glimmerfold, an in-game module for the Quorvex door game")
# The long description, after the summary: paragraphs parted by a ".".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A multi-node BBS door game starts the module for one caller on one node. The
caller visits a shop run by the clerk Glitch: gifts for other players,
invitations, a daily survey, a spinning door, the list of patients and the
caller's own statistics. The caller is reached over a serial line in ANSI
colour and code page 437, and the node's local screen shows the visit with
the sysop's status line and chat.
.
The package holds the module (wmbls), its installer (wmbls-setup), which
adds it to the host game's list of modules or takes it out, the sysop's
monitor (wmbls-monitor), which shows who is on and watches any node's
visit with its status line and chat, the launcher of telnet and SSH
callers (wmbls-launch), the sysop's sample files and a start script for
the nodes.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WMBLS_PACKAGE_MAINTAINER}")
# Not "games": Debian keeps the programs of that section in /usr/games, and
# these are in /usr/bin, where the launcher, the start script and the units
# find them. The package's own service is the telnet front.
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The first package of each release; the changelog's latest entry names it.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# The maintainer scripts: the system user and its directories.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/sysop/debian/postinst
    ${CMAKE_SOURCE_DIR}/sysop/debian/prerm ${CMAKE_SOURCE_DIR}/sysop/debian/postrm
    ${CMAKE_SOURCE_DIR}/sysop/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The installed tree and the package, checked by the tests.
add_test(NAME install_tree
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(install_tree PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
add_test(NAME debian_package
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/deb_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(debian_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                     FIXTURES_SETUP wmbls_deb)
# The package that debian_package made: lintian on it, and its maintainer
# scripts, units and inetd line tried in throw-away roots (as root only).
add_test(NAME debian_package_lintian
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lintian_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
          $<IF:$<BOOL:${WMBLS_HARDENED}>,hardened,not-hardened>)
add_test(NAME debian_package_service
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/deb_service_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(debian_package_lintian debian_package_service PROPERTIES
                     SKIP_RETURN_CODE 77 TIMEOUT 300 FIXTURES_REQUIRED wmbls_deb)
# The maintainer scripts against the units the package ships.
add_test(NAME debian_maintainer_scripts
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/maintainer_scripts_test.sh)
set_tests_properties(debian_maintainer_scripts PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
add_test(NAME setup_command_line
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/setup_command_test.sh $<TARGET_FILE:setup>
          ${PROJECT_VERSION})
set_tests_properties(setup_command_line PROPERTIES TIMEOUT 60)
# These run make in the build tree, whose ninja must never run twice at once.
set_tests_properties(install_tree debian_package PROPERTIES RESOURCE_LOCK wmbls_build_tree)
if(TEST play_demo_in_tmux)
  set_tests_properties(play_demo_in_tmux PROPERTIES RESOURCE_LOCK wmbls_build_tree)
endif()
add_test(NAME manual_pages
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/man_test.sh ${PROJECT_VERSION} ${WMBLS_MAN_PAGES})
set_tests_properties(manual_pages PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
add_test(NAME manual_page_dates COMMAND sh ${CMAKE_SOURCE_DIR}/tests/build_manpage_test.sh scdoc)
set_tests_properties(manual_page_dates PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
add_test(NAME manual_pages_once_scdoc_is_there
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/manpages_later_test.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(manual_pages_once_scdoc_is_there PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
