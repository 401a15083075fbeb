# Compiling each header once. Most of a build's time went to parsing the same
# standard, Qt and GoogleTest headers again for every file, and to compiling
# files that had not changed since the last build of any checkout.
#
#   ZORVAN_CCACHE  compile through ccache when it is installed: a file already
#                  compiled with the same flags and headers (a build folder
#                  made afresh, a branch switched there and back) is taken
#                  from its cache. The precompiled headers hold the source
#                  folder's path, so another clone gains little.
#   ZORVAN_PCH     precompile the headers that a target's files include most,
#                  once per target.
#   ZORVAN_UNITY   compile a folder's files in batches as one file each.
option(ZORVAN_CCACHE "Compile through ccache when it is installed" ON)
option(ZORVAN_PCH "Precompile the headers most files of a target include" ON)
option(ZORVAN_UNITY "Compile the libraries' files in batches (unity build)" ON)

if(ZORVAN_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(ZORVAN_CCACHE_PROGRAM ccache)
  if(ZORVAN_CCACHE_PROGRAM)
    # A precompiled header is only cached when ccache may overlook the
    # compiler's own macros and the header's time stamps.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${ZORVAN_CCACHE_PROGRAM})
  endif()
endif()

set(ZORVAN_PCH_STD
  <algorithm> <cstdint> <cstring> <functional> <map> <memory> <optional> <set>
  <sstream> <string> <utility> <vector>)
set(ZORVAN_PCH_QT
  <QAction> <QApplication> <QComboBox> <QDialog> <QKeyEvent> <QLabel>
  <QLineEdit> <QMenu> <QPushButton> <QScreen> <QString> <QTimer> <QWidget>)
set(ZORVAN_PCH_TEST <gtest/gtest.h>)
set(ZORVAN_PCH_UITEST <QTest> <QTemporaryDir> <QFile>)

# zorvan_speed_up(target [QT] [TEST] [NO_UNITY]): the target's precompiled
# headers (the standard library's, with Qt Widgets' and GoogleTest's where it
# uses them) and, for a library whose files' own names do not clash, its unity
# batches.
function(zorvan_speed_up target)
  cmake_parse_arguments(ARG "QT;TEST;NO_UNITY" "" "" ${ARGN})
  if(ZORVAN_PCH)
    set(headers ${ZORVAN_PCH_STD})
    if(ARG_TEST)
      list(APPEND headers ${ZORVAN_PCH_TEST})
    endif()
    if(ARG_QT)
      list(APPEND headers ${ZORVAN_PCH_QT})
      if(ARG_TEST)
        list(APPEND headers ${ZORVAN_PCH_UITEST})
      endif()
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
  get_target_property(type ${target} TYPE)
  if(ZORVAN_UNITY AND NOT ARG_NO_UNITY AND type STREQUAL "STATIC_LIBRARY")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()
