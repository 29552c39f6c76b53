# The hardening Debian builds its packages with (stack protector, fortified calls, read-only
# relocations bound at start-up), taken from dpkg-buildflags so that it follows what the
# installed dpkg asks for. Applied to every target of an optimised build, so the tests and the
# frame checks run the very code the package ships. The sanitizer and fuzz builds keep their own
# instrumentation instead, and _FORTIFY_SOURCE needs the optimiser. A WebAssembly build has none:
# the flags are for native executables, and emscripten's libraries lack the stack guard.
option(ZEPHYRINE_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)

set(ZEPHYRINE_HARDENED OFF)
set(zephyrine_optimised_builds Release RelWithDebInfo MinSizeRel)
if(ZEPHYRINE_HARDENING AND NOT WIN32 AND NOT EMSCRIPTEN AND NOT ZEPHYRINE_SANITIZE AND NOT ZEPHYRINE_TSAN AND NOT ZEPHYRINE_FUZZ
   AND CMAKE_BUILD_TYPE IN_LIST zephyrine_optimised_builds)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags not found (package dpkg-dev); or configure with -DZEPHYRINE_HARDENING=OFF")
  endif()
  # The build type chooses optimisation and debug information, and paths stay as they are.
  function(zephyrine_buildflags kind out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
    set(${out} ${flags} PARENT_SCOPE)
  endfunction()
  zephyrine_buildflags(CPPFLAGS cppflags)
  zephyrine_buildflags(CFLAGS cflags)
  zephyrine_buildflags(CXXFLAGS cxxflags)
  zephyrine_buildflags(LDFLAGS ldflags)
  add_compile_options(${cppflags} "$<$<COMPILE_LANGUAGE:C>:${cflags}>" "$<$<COMPILE_LANGUAGE:CXX>:${cxxflags}>")
  add_link_options(${ldflags})
  message(STATUS "Hardening: ${cppflags} ${cxxflags} ${ldflags}")
  set(ZEPHYRINE_HARDENED ON)
endif()
