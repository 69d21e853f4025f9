# Install layout and the Debian package (`make package`): the programs in
# lib/quorvex, launchers in bin, data and templates in share/quorvex.
include(GNUInstallDirs)

# lib/quorvex, not the multiarch library folder: the launcher finds the data two levels up.
set(QV_PKG_LIBDIR lib/quorvex)
set(QV_PKG_DATADIR ${CMAKE_INSTALL_DATADIR}/quorvex)

install(TARGETS qvdesk qvinit RUNTIME DESTINATION ${QV_PKG_LIBDIR})
if(TARGET skemtool)
  install(TARGETS skemtool RUNTIME DESTINATION ${QV_PKG_LIBDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${QV_PKG_DATADIR}/data)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/quorvex-launch DESTINATION ${QV_PKG_LIBDIR})
foreach(_prog qvdesk skemtool)
  if(_prog STREQUAL "skemtool" AND NOT TARGET skemtool)
    continue()
  endif()
  # Each launcher is the one script under the program's name.
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${QV_PKG_LIBDIR}/quorvex-launch
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${_prog}\" SYMBOLIC)")
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${_prog}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${_prog}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VENDOR "Quorvex")
set(CPACK_PACKAGE_CONTACT "Quorvex <soporte@quorvex.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Punto de venta y administración para comercios")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the binaries do not link but run or load: the database tool that creates
# the files, the embedded engine, Qt's database plugins and Spanish texts, the
# font the templates print with, and the libraries opened on first use (the
# internet transport and raw printing).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "firebird3.0-utils, firebird3.0-server-core, libqt6sql6-ibase, libqt6sql6-sqlite, qt6-translations-l10n, fonts-dejavu-core, libcurl4, libcups2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server, cups")
set(CPACK_STRIP_FILES ON)
include(CPack)
