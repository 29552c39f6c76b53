# `make deb`: the Debian packages of the Linux programs, built by CPack from the install rules, one
# package for each group of components: `zephyrine` holds what `make install` lays down (the X11
# program), `zephyrine-wayland` the component `wayland` (the Wayland program), when it is built.
# The version is the project's; each package's Depends comes from the libraries its program links
# (dpkg-shlibdeps). Beside its program, each package holds the files Debian asks of every package:
# /usr/share/doc/<package>/copyright (machine-readable, from LICENSE) and changelog.gz (from
# packaging/changelog.in), installed as components of their own that `make install` leaves out.

# The placeholder is an address that cannot exist; whoever publishes the package names themselves
# (`make deb MAINTAINER='Name <address>'`).
set(maintainer_placeholder "The Zephyrine developers <zephyrine@invalid>")
set(maintainer_help "The package's Maintainer, as 'Name <address>'")
set(ZEPHYRINE_MAINTAINER "${maintainer_placeholder}" CACHE STRING "${maintainer_help}")
# One line, a name and one address: anything else would make a control file dpkg refuses, or one
# that holds fields nobody wrote. A refused value is not kept, so the next configure works again.
if(NOT ZEPHYRINE_MAINTAINER MATCHES "^[^<>\n\r,]*[^<>\n\r, ] <[^<>@ \t\n\r]+@[^<>@ \t\n\r]+>$")
  set(refused "${ZEPHYRINE_MAINTAINER}")
  set(ZEPHYRINE_MAINTAINER "${maintainer_placeholder}" CACHE STRING "${maintainer_help}" FORCE)
  message(FATAL_ERROR "ZEPHYRINE_MAINTAINER (MAINTAINER for make deb) must be 'Name <address>', "
                      "on one line: [${refused}]")
endif()

set(package_doc ${PROJECT_BINARY_DIR}/package-doc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# The changelog's newest entry must be this version: a release without its entry fails here.
# Its entries are signed by whoever publishes the package, the Maintainer.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog.in changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^zephyrine \\(([^)]+)\\) ")
  message(FATAL_ERROR "packaging/changelog.in: the first line is not `zephyrine (<version>) ...`")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog.in's newest entry is ${CMAKE_MATCH_1}, the project is "
                      "${PROJECT_VERSION}: add an entry for this version")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${package_doc}/changelog @ONLY)
add_custom_command(OUTPUT ${package_doc}/changelog.gz
                   COMMAND gzip -9 -n -c ${package_doc}/changelog > ${package_doc}/changelog.gz
                   DEPENDS ${package_doc}/changelog)
add_custom_target(package_changelog ALL DEPENDS ${package_doc}/changelog.gz)

# DEP-5 copyright: LICENSE's holder line as the Copyright field, its text as the License field's
# body (each line indented by one space, an empty line written as " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: expected `MIT License`, a `Copyright (c) ...` line and the licence text")
endif()
set(copyright_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n\n" "\n.\n" license_body "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n" "\n " license_body "${license_body}")
file(WRITE ${package_doc}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: Zephyrine\n"
     "\n"
     "Files: *\n"
     "Copyright: ${copyright_holder}\n"
     "License: Expat\n"
     " ${license_body}\n")
install(FILES ${package_doc}/copyright ${package_doc}/changelog.gz DESTINATION share/doc/zephyrine
        COMPONENT package_doc EXCLUDE_FROM_ALL)
if(TARGET zephyrine-wayland)
  install(FILES ${package_doc}/copyright ${package_doc}/changelog.gz DESTINATION share/doc/zephyrine-wayland
          COMPONENT wayland_doc EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zephyrine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEPHYRINE_MAINTAINER}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
# The plain install's rules name no component, so CMake calls theirs "Unspecified".
set(CPACK_COMPONENTS_ALL Unspecified package_doc)
set(CPACK_COMPONENT_UNSPECIFIED_GROUP x11)
set(CPACK_COMPONENT_PACKAGE_DOC_GROUP x11)
set(CPACK_DEBIAN_X11_PACKAGE_NAME zephyrine)
set(CPACK_DEBIAN_X11_PACKAGE_ENHANCES "xscreensaver, mate-screensaver")
# Each package's first line is its summary; no summary common to both is put before it.
string(CONCAT CPACK_DEBIAN_X11_DESCRIPTION
       "screen saver: winged insects over a meadow\n"
       "Winged insects fly over a meadow, rest on it with slowly moving wings and\n"
       "leave again, drawn by the program's own integer rasteriser into a 640x480\n"
       "frame scaled to the screen. The program, its settings file and its entry\n"
       "for MATE's screen saver are installed where the X11 screen-saver daemons\n"
       "look for them.")
if(TARGET zephyrine-wayland)
  list(APPEND CPACK_COMPONENTS_ALL wayland wayland_doc)
  set(CPACK_COMPONENT_WAYLAND_GROUP wayland)
  set(CPACK_COMPONENT_WAYLAND_DOC_GROUP wayland)
  set(CPACK_DEBIAN_WAYLAND_PACKAGE_NAME zephyrine-wayland)
  # Both packages are built from the one source, whose changelog they share.
  set(CPACK_DEBIAN_WAYLAND_PACKAGE_SOURCE zephyrine)
  # An idle daemon is what makes the program a screen saver; Debian's is swayidle.
  set(CPACK_DEBIAN_WAYLAND_PACKAGE_SUGGESTS swayidle)
  string(CONCAT CPACK_DEBIAN_WAYLAND_DESCRIPTION
         "screen saver for Wayland compositors: winged insects over a meadow\n"
         "Winged insects fly over a meadow, rest on it with slowly moving wings and\n"
         "leave again, drawn by the program's own integer rasteriser into a 640x480\n"
         "frame scaled to every output of a Wayland compositor. It ends on input, so\n"
         "an idle daemon such as swayidle can run it after a time without input.")
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};Zephyrine;ALL;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
