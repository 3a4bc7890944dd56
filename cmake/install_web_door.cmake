# Installs the web front's nginx configuration into share/wmbls of the
# prefix, with the page it names (written as /usr/share/... in sysop/) in
# that prefix. It is written to WMBLS_DOOR_BUILT first.
file(READ ${WMBLS_DOOR} text)
string(REPLACE "/usr/share/" "${CMAKE_INSTALL_PREFIX}/share/" text "${text}")
file(WRITE ${WMBLS_DOOR_BUILT}/web-nginx.conf "${text}")
file(INSTALL ${WMBLS_DOOR_BUILT}/web-nginx.conf DESTINATION "${CMAKE_INSTALL_PREFIX}/share/wmbls"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
