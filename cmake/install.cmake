# Installation into the standard places, and the Debian package.
include(GNUInstallDirs)

if(ZORVAN_BUILD_GUI)
  install(TARGETS zorvan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS zorvan-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The chart painter, a program of its own that zorvan-cli runs for its chart
# command (it looks in ../lib/zorvan); nobody starts it by hand.
install(TARGETS zorvan-chart RUNTIME DESTINATION lib/zorvan)
# The folder marks an installed layout: the programs keep their data in the
# user's data folder then.
install(DIRECTORY DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvan)
install(FILES ${CMAKE_SOURCE_DIR}/resources/zorvan.hlp DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvan
        OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/resources/zorvan.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/zorvan.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Software centres list the program from its AppStream entry.
install(FILES ${CMAKE_SOURCE_DIR}/resources/io.github.zorvan.calculator.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ZORVAN_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# share/doc/zorvan/copyright, where Debian looks for a package's licence.
install(FILES ${CMAKE_SOURCE_DIR}/resources/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zorvan calculator developers <zorvan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Personal time diary with weighted categories and weekly reports")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The libraries the programs link are found by dpkg-shlibdeps; the fonts are
# needed to draw any text.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
