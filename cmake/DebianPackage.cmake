# `make deb`: a Debian package of the Linux programs, built by CPack from the install rules.
# The version is the project's; Depends comes from the libraries the programs link (dpkg-shlibdeps).
# Beside what `make install` lays down, the package holds the files Debian asks of every package:
# /usr/share/doc/zephyrine/copyright (machine-readable, from LICENSE) and changelog.gz (from
# packaging/changelog.in), installed as a component of their own that `make install` leaves out.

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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zephyrine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEPHYRINE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver: winged insects over a meadow")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Winged insects fly over a meadow, rest on it with slowly moving wings and\n"
       "leave again, drawn by the program's own integer rasteriser into a 640x480\n"
       "frame scaled to the screen. The program, its settings file and its entry\n"
       "for MATE's screen saver are installed where the X11 screen-saver daemons\n"
       "look for them.")
# Every default component, then the package's own documents.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};Zephyrine;ALL;/"
                                 "${PROJECT_BINARY_DIR};Zephyrine;package_doc;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_ENHANCES "xscreensaver, mate-screensaver")
include(CPack)
