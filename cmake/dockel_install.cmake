# Installation in the standard places, and a Debian package built with CPack
# from a build configured for packaging (scripts/package.sh).
include(GNUInstallDirs)

install(TARGETS dockel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/dockel.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/dockel.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The copyright and the changelog, compressed as Debian keeps changelogs (-n:
# no name or time inside, so that the same text gives the same bytes).
set(_dockel_debian ${PROJECT_SOURCE_DIR}/packaging/debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_dockel_debian}/changelog)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
execute_process(COMMAND gzip -9nc ${_dockel_debian}/changelog
  OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${_dockel_debian}/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The manual pages name the configured database.
foreach(page dockel.1 dockel-db.1)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${page}.in ${PROJECT_BINARY_DIR}/packaging/${page}
    @ONLY)
  execute_process(COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/packaging/${page}
    OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/${page}.gz COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The packager's name and address, as Debian's tools take them.
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(_dockel_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(_dockel_maintainer "dockel developers <dockel@example.org>")
endif()
set(DOCKEL_PACKAGE_MAINTAINER "${_dockel_maintainer}" CACHE STRING
  "Maintainer of the Debian package (DEBFULLNAME <DEBEMAIL> when both are set)")
set(DOCKEL_PACKAGE_HOMEPAGE "https://dockel.example.org/" CACHE STRING
  "Homepage named by the Debian package")
set(DOCKEL_GROUP dockel CACHE STRING "Group whose members share the packaged account database")

if(NOT DOCKEL_PACKAGE)
  # The database path is built into the program: a package of a build for one
  # person would send every other user of the machine to that person's file.
  configure_file(${PROJECT_SOURCE_DIR}/cmake/dockel_no_package.cmake.in
    ${PROJECT_BINARY_DIR}/CPackConfig.cmake @ONLY)
  return()
endif()

cmake_path(GET DOCKEL_DB_PATH PARENT_PATH DOCKEL_DB_FOLDER)
string(FIND "${DOCKEL_DB_PATH}" "$ENV{HOME}/" _dockel_in_home)
if(NOT IS_ABSOLUTE "${DOCKEL_DB_PATH}" OR DOCKEL_DB_FOLDER STREQUAL "/"
   OR DOCKEL_DB_PATH MATCHES "^/home/|^/root/" OR _dockel_in_home EQUAL 0)
  message(FATAL_ERROR "DOCKEL_PACKAGE needs a shared DOCKEL_DB_PATH in a folder of its own, "
    "such as /var/lib/dockel/bdd.db, not ${DOCKEL_DB_PATH}")
endif()
# The maintainer scripts make the group, the folder and the database.
foreach(script postinst postrm)
  configure_file(${_dockel_debian}/${script}.in ${PROJECT_BINARY_DIR}/packaging/${script}
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dockel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${DOCKEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DOCKEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DOCKEL_PACKAGE_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "narrow toolbar whose account, file and address-book panels slide in")
set(CPACK_PACKAGE_DESCRIPTION
  "A borderless toolbar with three panels that slide in at the bottom right of\n\
the screen: a Login panel keeping several accounts of an SQLite account\n\
database logged on, a local folder browser and an address-book form.\n\
The members of the ${DOCKEL_GROUP} group share one account database,\n\
${DOCKEL_DB_PATH}, which installing the package creates;\n\
dockel-db fills it.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY dockel)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_BINARY_DIR}/packaging/postinst ${PROJECT_BINARY_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The libraries the programs link come from dpkg-shlibdeps where it is there.
# Qt loads its database driver as a plugin, which no link shows, so that one is
# always named; the two fonts are the ones the windows are drawn with. The
# maintainer scripts use groupadd (passwd).
set(_dockel_plugins "libqt6sql6-sqlite, passwd")
if(DOCKEL_DB_PROVIDER STREQUAL "QPSQL")
  set(_dockel_plugins "libqt6sql6-psql, passwd")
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
