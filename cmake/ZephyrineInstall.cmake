# Install rules shared by the Linux programs, so that each program and its manual page is one call.

# Both take `COMPONENT <name>` last for a program installed on its own, left out of the plain install
# (cmake --install BUILD --component <name>, or a package of that component).
macro(zephyrine_install_component_args)
  cmake_parse_arguments(arg "" COMPONENT "" ${ARGN})
  if(arg_COMPONENT)
    set(component_args COMPONENT ${arg_COMPONENT} EXCLUDE_FROM_ALL)
  else()
    set(component_args)
  endif()
endmacro()

# zephyrine_install_program(<target> <destination> [COMPONENT <name>])
# A stripped install (the package's) also drops the compiler's .comment and .note sections, as
# Debian's own packages are stripped.
function(zephyrine_install_program target destination)
  zephyrine_install_component_args(${ARGN})
  install(TARGETS ${target} DESTINATION ${destination} ${component_args})
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()" ${component_args})
endfunction()

# zephyrine_install_manual(<page>.<section>.in [COMPONENT <name>])
# The page gets the project version and is installed compressed, as Debian's man expects; the
# uncompressed page stays in the build folder for the manual's own test.
function(zephyrine_install_manual source)
  zephyrine_install_component_args(${ARGN})
  string(REGEX REPLACE "\\.in$" "" page ${source})
  string(REGEX REPLACE "^.*\\." "" section ${page})
  configure_file(${source} ${CMAKE_CURRENT_BINARY_DIR}/${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
                     COMMAND gzip -9 -n -c ${page} > ${page}.gz
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${page})
  add_custom_target(${page}_manual ALL DEPENDS ${page}.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz DESTINATION share/man/man${section} ${component_args})
endfunction()
