# Installs the systemd units WMBLS_UNITS into lib/systemd/system of the
# prefix, with the programs and documents they name (written as /usr/bin/...
# and /usr/share/... in sysop/) in that prefix. Each is written to
# WMBLS_UNITS_BUILT first.
foreach(unit ${WMBLS_UNITS})
  get_filename_component(name ${unit} NAME)
  file(READ ${unit} text)
  string(REPLACE "/usr/bin/" "${CMAKE_INSTALL_PREFIX}/bin/" text "${text}")
  string(REPLACE "/usr/share/" "${CMAKE_INSTALL_PREFIX}/share/" text "${text}")
  file(WRITE ${WMBLS_UNITS_BUILT}/${name} "${text}")
  file(INSTALL ${WMBLS_UNITS_BUILT}/${name} DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
