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
# Examples for running the nodes under systemd or inetd, where there are any.
file(GLOB WMBLS_SERVICE_EXAMPLES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/sysop/*.service ${CMAKE_SOURCE_DIR}/sysop/*.socket
     ${CMAKE_SOURCE_DIR}/sysop/*inetd* ${CMAKE_SOURCE_DIR}/sysop/systemd/*
     ${CMAKE_SOURCE_DIR}/sysop/inetd/*)
if(WMBLS_SERVICE_EXAMPLES)
  install(FILES ${WMBLS_SERVICE_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
install(FILES docs/SYSOP.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages, from the scdoc sources with the version filled in; each is
# built as a page to read in place and gzipped for installing, dated by the
# last commit (or SOURCE_DATE_EPOCH) so that builds of one tree agree.
find_program(SCDOC scdoc)
find_program(GZIP gzip)
set(WMBLS_MAN_PAGES)
if(SCDOC AND GZIP)
  foreach(page wmbls.6 wmbls-setup.8 wmbls-monitor.8 wmbls-launch.8)
    configure_file(docs/man/${page}.scd ${CMAKE_BINARY_DIR}/man/${page}.scd @ONLY)
    set(built ${CMAKE_BINARY_DIR}/man/${page})
    add_custom_command(
      OUTPUT ${built} ${built}.gz
      COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/build_manpage.sh ${SCDOC} ${GZIP} ${built}
              ${CMAKE_SOURCE_DIR}
      DEPENDS ${built}.scd ${CMAKE_SOURCE_DIR}/cmake/build_manpage.sh
      COMMENT "Manual page ${page}"
      VERBATIM)
    string(REGEX REPLACE ".*\\." "" section ${page})
    install(FILES ${built}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    list(APPEND WMBLS_MAN_PAGES ${built})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${WMBLS_MAN_PAGES})
else()
  message(WARNING "scdoc or gzip not found: no manual pages (tools/install-deps.sh installs scdoc)")
endif()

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
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)

# The installed tree and the package, checked by the tests.
add_test(NAME install_tree
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/install_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(install_tree PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
add_test(NAME debian_package
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/deb_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(debian_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
add_test(NAME setup_command_line
  COMMAND sh ${CMAKE_SOURCE_DIR}/src/setup/setup_command_test.sh $<TARGET_FILE:setup>
          ${PROJECT_VERSION})
set_tests_properties(setup_command_line PROPERTIES TIMEOUT 60)
# These run make in the build tree, whose ninja must never run twice at once.
set_tests_properties(install_tree debian_package PROPERTIES RESOURCE_LOCK wmbls_build_tree)
if(TEST play_demo_in_tmux)
  set_tests_properties(play_demo_in_tmux PROPERTIES RESOURCE_LOCK wmbls_build_tree)
endif()
add_test(NAME manual_pages
  COMMAND sh ${CMAKE_SOURCE_DIR}/docs/man/man_test.sh ${PROJECT_VERSION} ${WMBLS_MAN_PAGES})
set_tests_properties(manual_pages PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
if(SCDOC)
  add_test(NAME manual_page_dates
    COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/build_manpage_test.sh ${SCDOC})
  set_tests_properties(manual_page_dates PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()
