# Installation into the standard places. The Debian package (debian/) is
# built from these rules too, so they are the one list of what goes where.
include(GNUInstallDirs)

if(ZORVAN_BUILD_GUI)
  install(TARGETS zorvan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS zorvan-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The chart painter, a program of its own that zorvan-cli runs for its chart
# command (it looks in ../libexec/zorvan); nobody starts it by hand, so it
# lives where programs run only by other programs do.
# A fixed place beside bin/, since zorvan-cli finds it from its own folder.
install(TARGETS zorvan-chart RUNTIME DESTINATION libexec/zorvan)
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
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The shells' completion scripts, which the build writes with zorvan-cli
# (cli/CMakeLists.txt), where each shell looks for the scripts of packages.
install(FILES ${CMAKE_BINARY_DIR}/completion/zorvan-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zorvan-cli)
install(FILES ${CMAKE_BINARY_DIR}/completion/zorvan-cli.zsh
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions RENAME _zorvan-cli)
install(FILES ${CMAKE_BINARY_DIR}/completion/zorvan-cli.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d RENAME zorvan-cli.fish)
