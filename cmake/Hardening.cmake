# Debian's hardening flags, as dpkg-buildflags gives them to Debian's own
# packages: fortified C library calls, stack protector, read-only
# relocations bound at start (relro, now). Optimisation, debug information
# and file prefix maps stay the build type's own.
option(KS_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)

if(KS_HARDENING)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  set(ks_hardening_compile)
  set(ks_hardening_link)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O|g|ffile-prefix-map|fdebug-prefix-map|fmacro-prefix-map)")
    if(kind STREQUAL "LDFLAGS")
      list(APPEND ks_hardening_link ${flags})
    else()
      list(APPEND ks_hardening_compile ${flags})
    endif()
  endforeach()
  # Fortified calls need the optimiser; a debug build goes without them.
  foreach(flag ${ks_hardening_compile})
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
    else()
      add_compile_options(${flag})
    endif()
  endforeach()
  add_link_options(${ks_hardening_link})
  message(STATUS "Hardening: ${ks_hardening_compile} ${ks_hardening_link}")
endif()
