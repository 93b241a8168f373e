# The Windows build: its programs run on Linux under Wine, through a wrapper that gives Wine the
# Qt and MinGW run-time DLLs and Qt's plugins. Test discovery and ctest run every .exe through it.
find_program(CORVEL_WINE wine REQUIRED)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE corvel_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(CORVEL_MINGW_RUNTIME_DIR "${corvel_libstdcxx}" DIRECTORY)
set(CORVEL_MINGW_SYSROOT_BIN /usr/x86_64-w64-mingw32/lib)
set(CORVEL_QT_WINDOWS_BIN "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
set(CORVEL_QT_WINDOWS_PLUGINS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
# Wine's drive Z: is the root of the Linux file system.
function(corvel_wine_path out path)
  string(REPLACE "/" "\\" windows "${path}")
  set(${out} "Z:${windows}" PARENT_SCOPE)
endfunction()
corvel_wine_path(wine_qt_bin "${CORVEL_QT_WINDOWS_BIN}")
corvel_wine_path(wine_runtime "${CORVEL_MINGW_RUNTIME_DIR}")
corvel_wine_path(wine_sysroot "${CORVEL_MINGW_SYSROOT_BIN}")
set(CORVEL_WINEPATH "${wine_qt_bin};${wine_runtime};${wine_sysroot}")
corvel_wine_path(CORVEL_WINE_PLUGIN_PATH "${CORVEL_QT_WINDOWS_PLUGINS}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# GoogleTest built for Windows from Debian's source, with the targets find_package would give.
function(corvel_windows_gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endfunction()
