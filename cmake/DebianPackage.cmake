# `make deb`: a Debian package of the Linux program, built by CPack from the install rules.
# The version is the project's; Depends comes from the libraries the program links (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zephyrine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGE_CONTACT "Zephyrine developers <zephyrine@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver: winged insects over a meadow")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Winged insects fly over a meadow, rest on it with slowly moving wings and\n"
       "leave again, drawn by the program's own integer rasteriser into a 640x480\n"
       "frame stretched to fill the screen. The program and its settings file are\n"
       "installed where X11 screen-saver daemons look for them.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_ENHANCES xscreensaver)
include(CPack)
