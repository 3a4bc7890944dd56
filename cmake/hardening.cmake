# Debian's hardening of the release and package builds: the flags of
# dpkg-buildflags with hardening=+all (fortified functions, the stack
# protector, format checks, read-only relocations bound at start) and
# position-independent programs. Its -O and -g are the build type's
# business and are left out, and so is its file prefix map. The sanitizer
# build (Debug, where fortifying needs optimisation it has not), the fuzz
# build and any Debug build keep their own flags; WMBLS_HARDENING=OFF turns
# it off.
option(WMBLS_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)

set(WMBLS_HARDENED OFF)
if(WMBLS_HARDENING AND NOT WMBLS_SANITIZE AND NOT WMBLS_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(WMBLS_HARDENED ON)
endif()

if(WMBLS_HARDENED)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  set(WMBLS_HARDENING_COMPILE "")
  set(WMBLS_HARDENING_LINK "")
  if(DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
      if(kind STREQUAL "LDFLAGS")
        list(APPEND WMBLS_HARDENING_LINK ${flags})
      else()
        list(APPEND WMBLS_HARDENING_COMPILE ${flags})
      endif()
    endforeach()
  else()
    # What dpkg-buildflags gives on Debian 12 with hardening=+all.
    message(STATUS "dpkg-buildflags not found: Debian's hardening flags as they stand here")
    set(WMBLS_HARDENING_COMPILE -Wdate-time -D_FORTIFY_SOURCE=2 -fstack-protector-strong
        -Wformat -Werror=format-security)
    set(WMBLS_HARDENING_LINK -Wl,-z,relro -Wl,-z,now)
  endif()
  string(JOIN " " shown ${WMBLS_HARDENING_COMPILE} ${WMBLS_HARDENING_LINK})
  message(STATUS "Hardening: ${shown} -fPIE -pie")
  add_compile_options(${WMBLS_HARDENING_COMPILE})
  add_link_options(${WMBLS_HARDENING_LINK})
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
