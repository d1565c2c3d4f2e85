# Installation in the standard places, and a Debian package built with CPack
# (`cpack` in the build folder writes dockel_<version>_<arch>.deb).
include(GNUInstallDirs)

install(TARGETS dockel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/dockel.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/dockel.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dockel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "dockel developer <dev@dockel.local>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "narrow toolbar whose account, file and address-book panels slide in")
set(CPACK_PACKAGE_DESCRIPTION
  "A borderless toolbar with three panels that slide in at the bottom right of\n\
the screen: a Login panel keeping several accounts of an SQLite account\n\
database logged on, a local folder browser and an address-book form.\n\
The database path is fixed when the package is built (DOCKEL_DB_PATH);\n\
dockel-db creates and fills that database.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY dockel)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)

# The libraries the programs link come from dpkg-shlibdeps where it is there.
# Qt loads its database driver as a plugin, which no link shows, so that one is
# always named; the two fonts are the ones the windows are drawn with.
set(_dockel_plugins "libqt6sql6-sqlite")
if(DOCKEL_DB_PROVIDER STREQUAL "QPSQL")
  set(_dockel_plugins "libqt6sql6-psql")
endif()
find_program(DOCKEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DOCKEL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_dockel_plugins}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libqt6core6, libqt6gui6, \
libqt6widgets6, libqt6sql6, ${_dockel_plugins}, libsodium23, libxcb1")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-comic-neue")

include(CPack)
