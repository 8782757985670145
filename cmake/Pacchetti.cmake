# Debian packages (cpack -G DEB in the build directory):
#   quendra       the program, its core library, the default Grafica, the launcher, the menu
#                 entry and the server set-up command;
#   quendra-dev   the headers and the CMake package for function libraries;
#   quendra-demo  the demo builder, its schema and data, the sample libraries, laid out in
#                 the user's data directory at his first start.
# The packages hold no writable data: an upgrade never touches an installation's databases
# or ini files.
set(pacchetto ${PROJECT_SOURCE_DIR}/pacchetto)
install(PROGRAMS ${pacchetto}/quendra ${pacchetto}/quendra-server-setup DESTINATION bin COMPONENT quendra)
install(FILES ${pacchetto}/quendra.desktop DESTINATION share/applications COMPONENT quendra)
install(FILES ${pacchetto}/quendra.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT quendra)
install(PROGRAMS ${pacchetto}/quendra-demo DESTINATION bin COMPONENT demo)
install(FILES ${pacchetto}/quendra-demo.desktop DESTINATION share/applications COMPONENT demo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quendra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Quendra)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/pacchetti)
set(CPACK_COMPONENTS_ALL quendra dev demo)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quendra <quendra@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The packages carry no debugging information: the build directory keeps it.
set(CPACK_STRIP_FILES ON)
# The core library is the package's own, beside the program: no other package provides it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(versione "${PROJECT_VERSION}")

set(CPACK_DEBIAN_QUENDRA_PACKAGE_NAME quendra)
# The embedded engine is a plugin of the client, and Qt's window system plugins are a
# package of their own: no library link names them.
set(CPACK_DEBIAN_QUENDRA_PACKAGE_DEPENDS "firebird3.0-server-core, qt6-qpa-plugins")
set(CPACK_DEBIAN_QUENDRA_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-wine, fonts-liberation, firebird3.0-utils")
set(CPACK_DEBIAN_QUENDRA_PACKAGE_SUGGESTS "firebird3.0-server, quendra-demo")
set(CPACK_DEBIAN_QUENDRA_PACKAGE_SECTION misc)
set(CPACK_COMPONENT_QUENDRA_DESCRIPTION "Quendra, access and menu program of the business suite
 The access window and menus of the suite's companies, on Firebird databases opened
 embedded or through a Firebird server; the core library that function libraries link.
 The installation's data live in /var/lib/quendra when the administrator creates it,
 or in each user's data directory; quendra-server-setup prepares a server.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME quendra-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "quendra (= ${versione}), qt6-base-dev")
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_DEV_DESCRIPTION "Quendra, headers for function libraries
 The function-library interface (include/quendra), the core's headers and the CMake
 package: find_package(Quendra) gives Quendra::Quendra.")

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME quendra-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "quendra (= ${versione})")
set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION misc)
set(CPACK_COMPONENT_DEMO_DESCRIPTION "Quendra, demo installation
 Sample companies, users, menus and function libraries. quendra-demo lays the demo out
 in the user's data directory at his first start and opens Quendra on it.")

include(CPack)
