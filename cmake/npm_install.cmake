# The web page's npm packages in the build tree, from the committed lock
# file: run as  cmake -DNPM=<npm> -DSOURCE=<web/ of the source>
#               -DTREE=<web/ of the build> -DSTAMP=<file> -P npm_install.cmake
# Packages already there for this lock file are kept, so that a build
# without a network works once they have been installed.
foreach(file package.json package-lock.json)
  configure_file(${SOURCE}/${file} ${TREE}/${file} COPYONLY)
endforeach()
file(SHA256 ${SOURCE}/package-lock.json lock_hash)

if(EXISTS ${STAMP})
  file(READ ${STAMP} stamped)
  if(stamped STREQUAL lock_hash AND IS_DIRECTORY ${TREE}/node_modules)
    return()
  endif()
endif()

# Packages put there some other way (copied from another build tree) are
# kept when they are what the lock file asks for; npm ls reads no network.
if(IS_DIRECTORY ${TREE}/node_modules)
  execute_process(COMMAND ${NPM} ls --all --offline WORKING_DIRECTORY ${TREE}
                  RESULT_VARIABLE listed OUTPUT_QUIET ERROR_QUIET)
  if(listed EQUAL 0)
    file(WRITE ${STAMP} ${lock_hash})
    return()
  endif()
endif()

# Install scripts are not run: none of the packages needs one.
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --ignore-scripts --loglevel=error
                WORKING_DIRECTORY ${TREE} RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR
    "npm ci could not install the web page's packages (@xterm/xterm, "
    "@xterm/addon-webgl, and for the tests puppeteer-core and pngjs) from "
    "web/package-lock.json into ${TREE}/node_modules. Is the npm registry "
    "reachable? Without a network, copy a node_modules installed from the "
    "same lock file there and build again.")
endif()
file(WRITE ${STAMP} ${lock_hash})
