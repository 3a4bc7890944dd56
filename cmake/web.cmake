# The web front's page: our own files of web/page and, from the npm
# packages of web/package-lock.json (installed by `npm ci` into the build
# tree), the terminal emulator and its WebGL renderer, laid out together in
# <build>/web/page, which nginx serves and which is installed as
# share/wmbls/web. The page loads nothing from anywhere else.
find_program(NPM npm)
if(NOT NPM)
  message(FATAL_ERROR "npm not found: the web page's terminal emulator comes from npm "
                      "(tools/install-deps.sh installs nodejs and npm)")
endif()

include(GNUInstallDirs)

set(WMBLS_WEB_TREE ${CMAKE_BINARY_DIR}/web)
set(WMBLS_WEB_PAGE ${WMBLS_WEB_TREE}/page)
set(WMBLS_NPM_STAMP ${WMBLS_WEB_TREE}/node_modules/.wmbls-lock)
# Each file of the page: where it comes from and the name it is served as.
set(modules ${WMBLS_WEB_TREE}/node_modules/@xterm)
set(WMBLS_WEB_FILES
    "${CMAKE_SOURCE_DIR}/web/page/index.html=index.html"
    "${CMAKE_SOURCE_DIR}/web/page/wmbls-web.js=wmbls-web.js"
    "${CMAKE_SOURCE_DIR}/web/page/wmbls-web.css=wmbls-web.css"
    "${modules}/xterm/lib/xterm.js=xterm.js"
    "${modules}/xterm/css/xterm.css=xterm.css"
    "${modules}/xterm/LICENSE=xterm-LICENSE.txt"
    "${modules}/addon-webgl/lib/addon-webgl.js=addon-webgl.js"
    "${modules}/addon-webgl/LICENSE=addon-webgl-LICENSE.txt")
set(WMBLS_NPM_FILES)
foreach(entry ${WMBLS_WEB_FILES})
  if(entry MATCHES "^${WMBLS_WEB_TREE}/node_modules/([^=]*)=")
    list(APPEND WMBLS_NPM_FILES ${WMBLS_WEB_TREE}/node_modules/${CMAKE_MATCH_1})
  endif()
endforeach()
add_custom_command(
  OUTPUT ${WMBLS_NPM_STAMP}
  BYPRODUCTS ${WMBLS_NPM_FILES}
  COMMAND ${CMAKE_COMMAND} -DNPM=${NPM} -DSOURCE=${CMAKE_SOURCE_DIR}/web -DTREE=${WMBLS_WEB_TREE}
          -DSTAMP=${WMBLS_NPM_STAMP} -P ${CMAKE_SOURCE_DIR}/cmake/npm_install.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/web/package.json ${CMAKE_SOURCE_DIR}/web/package-lock.json
          ${CMAKE_SOURCE_DIR}/cmake/npm_install.cmake
  COMMENT "The web page's npm packages (npm ci)"
  VERBATIM)

set(WMBLS_WEB_OUTPUTS)
foreach(entry ${WMBLS_WEB_FILES})
  string(REPLACE "=" ";" parts ${entry})
  list(GET parts 0 from)
  list(GET parts 1 name)
  add_custom_command(
    OUTPUT ${WMBLS_WEB_PAGE}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${WMBLS_WEB_PAGE}/${name}
    DEPENDS ${from} ${WMBLS_NPM_STAMP}
    VERBATIM)
  list(APPEND WMBLS_WEB_OUTPUTS ${WMBLS_WEB_PAGE}/${name})
endforeach()
# The colour tables, written from the module's own (codec/pc_colours.h).
add_custom_command(
  OUTPUT ${WMBLS_WEB_PAGE}/pc-colours.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WMBLS_WEB_PAGE}
  COMMAND page_colours > ${WMBLS_WEB_PAGE}/pc-colours.js
  DEPENDS page_colours
  VERBATIM)
list(APPEND WMBLS_WEB_OUTPUTS ${WMBLS_WEB_PAGE}/pc-colours.js)
add_custom_target(web_page ALL DEPENDS ${WMBLS_WEB_OUTPUTS})
install(FILES ${WMBLS_WEB_OUTPUTS} DESTINATION ${CMAKE_INSTALL_DATADIR}/wmbls/web)
# nginx's configuration for the page and the front's bounds, naming the
# page of the prefix it is installed under.
install(CODE "set(WMBLS_DOOR \"${CMAKE_SOURCE_DIR}/sysop/wmbls-web-nginx.conf\")
  set(WMBLS_DOOR_BUILT \"${CMAKE_BINARY_DIR}/units\")")
install(SCRIPT cmake/install_web_door.cmake)

# make play-web called from headless Chromium, beside make play-telnet;
# skipped without Chromium, nginx, websocketd, socat or tmux.
add_test(NAME web_browser_calls COMMAND sh ${CMAKE_SOURCE_DIR}/tests/browser_test.sh ${CMAKE_BINARY_DIR})
# It runs make in the build tree, as the tests that take turns at it do.
set_tests_properties(web_browser_calls PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                     RESOURCE_LOCK wmbls_build_tree)

# The package serves the page only with nginx, websocketd and socat beside it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "nginx, websocketd, socat")

# The web front's bounds: a caller who never reads, 300 half-open
# handshakes, calls per address (through make play-web's engines).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME web_front_limits
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/test/front_limits_test.py
                   ${CMAKE_BINARY_DIR})
  set_tests_properties(web_front_limits PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
  # The calls at once in all: the front filled, the next call refused, a
  # call that ends making room, the shipped numbers agreeing.
  add_test(NAME web_front_fill
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/test/front_fill_test.py
                   ${CMAKE_BINARY_DIR})
  set_tests_properties(web_front_fill PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

# The npm step without a network, on the packages this build installed.
add_test(NAME web_npm_offline COMMAND sh ${CMAKE_SOURCE_DIR}/tests/npm_install_test.sh
                                      ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(web_npm_offline PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
