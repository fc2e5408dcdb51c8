# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package (cpack -G DEB, or scripts/package): what `cmake --install` puts under the
# prefix, with the runtime libraries found by dpkg-shlibdeps from the binaries themselves.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kswrite)
set(CPACK_PACKAGE_VENDOR "${KS_DEVELOPER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "button bar that drives a word processor through its keyboard")
set(CPACK_PACKAGE_DESCRIPTION
"Keystrip/Write is a narrow, always-on-top bar of buttons beside a word
processor. Each button and menu item types a keystroke script into the
editor's window, the way your keyboard would: file commands, find and replace,
fonts, character and paragraph formats. Its menu inserts special characters,
typographic quotes and date stamps, saves the document every few minutes,
shows a clock, starts programs from a Run box and finds documents by their
DOS names.

The package includes a small stand-in editor, so the bar works out of the box
on an X11 desktop.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KS_PACKAGE_MAINTAINER}")
# When cpack runs: the maintainer (given here, with cpack -D, or from DEBFULLNAME and DEBEMAIL)
# and the changelog trailer that names them.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageMaintainer.cmake)
set(CPACK_KS_CHANGELOG_IN ${PROJECT_SOURCE_DIR}/data/changelog.in)
set(CPACK_KS_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/data/changelog.gz)
set(CPACK_KS_VERSION ${PROJECT_VERSION})
set(CPACK_KS_CHANGELOG_DATE "${KS_CHANGELOG_DATE}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(KS_HOMEPAGE_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KS_HOMEPAGE_URL}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The layout is measured with the Liberation fonts; the libraries come on top of this.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# The DOS Session item opens a terminal; with Qt's Wayland platform the bar can say in a box,
# not only on stderr, that a Wayland-only session has no X display for it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "x-terminal-emulator, qt6-wayland")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
