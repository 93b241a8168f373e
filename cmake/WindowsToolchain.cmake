# Cross-building for Windows x86-64 with MinGW-w64 against Qt for Windows: the folder named by
# CORVEL_QT_WINDOWS (cache or environment), else ../shared/qt6-mingw beside the repository.
# Qt's own toolchain file sets the compilers (g++-mingw-w64-x86-64-posix) and the search roots.
if(NOT CORVEL_QT_WINDOWS)
  if(DEFINED ENV{CORVEL_QT_WINDOWS} AND NOT "$ENV{CORVEL_QT_WINDOWS}" STREQUAL "")
    set(CORVEL_QT_WINDOWS "$ENV{CORVEL_QT_WINDOWS}")
  else()
    get_filename_component(CORVEL_QT_WINDOWS "${CMAKE_CURRENT_LIST_DIR}/../../shared/qt6-mingw"
                           ABSOLUTE)
  endif()
endif()
set(CORVEL_QT_WINDOWS "${CORVEL_QT_WINDOWS}" CACHE PATH "Qt 6 for Windows (MinGW-w64)")
# try_compile projects load this file again and need the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CORVEL_QT_WINDOWS)
# A missing SDK stops the configuration with a message that says where to point it.
include("${CORVEL_QT_WINDOWS}/lib/cmake/Qt6/qt.toolchain.cmake" OPTIONAL RESULT_VARIABLE qt_toolchain)
if(NOT qt_toolchain)
  message(FATAL_ERROR "No Qt for Windows at ${CORVEL_QT_WINDOWS}: set CORVEL_QT_WINDOWS to the "
                      "folder that holds it (see its BUILD.md)")
endif()
