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

# The version the Windows programs and their installer carry: the project's major.minor and a
# third number given at configure time, so that each installer built for people is newer than
# the one before it (Windows Installer compares the first three numbers only).
set(CORVEL_VERSION_PATCH 0 CACHE STRING
    "Third number of the version of the Windows programs and their installer")
# The installer finds the versions up to its own as those below the next one: 65535 has none.
if(NOT CORVEL_VERSION_PATCH MATCHES "^(0|[1-9][0-9]?[0-9]?[0-9]?[0-9]?)$"
   OR CORVEL_VERSION_PATCH GREATER 65534)
  message(FATAL_ERROR "CORVEL_VERSION_PATCH is '${CORVEL_VERSION_PATCH}': a number from 0 to 65534")
endif()
set(CORVEL_WINDOWS_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(CORVEL_WINDOWS_VERSION_MINOR ${PROJECT_VERSION_MINOR})
set(CORVEL_WINDOWS_VERSION_PATCH ${CORVEL_VERSION_PATCH})
set(CORVEL_WINDOWS_VERSION
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${CORVEL_VERSION_PATCH}")
set(CORVEL_WINDOWS_PRODUCT "Corvel Config")
set(CORVEL_WINDOWS_PUBLISHER "Corvel Config")
enable_language(RC)
# What cmake/WindowsPackage.cmake makes, for the tests to find.
set(CORVEL_WINDOWS_PACKAGE ${CMAKE_BINARY_DIR}/windows-package.txt)
set(CORVEL_WINDOWS_STAGE ${CMAKE_BINARY_DIR}/package/stage)
set(CORVEL_MSI ${CMAKE_BINARY_DIR}/package/corvel-config-${CORVEL_WINDOWS_VERSION}-windows-x64.msi)

# corvel_windows_program(TARGET ICON file.ico [SHORTCUT "Start menu name"] [DESCRIPTION "text"])
# Makes TARGET a program of the Windows package: its icon (a path from the project's root) and a
# version resource are compiled into it, and it is listed, with its Start menu shortcut if it has
# one, in the build's windows-package.txt (cmake/WindowsPackage.cmake).
function(corvel_windows_program program)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ICON;SHORTCUT;DESCRIPTION" "")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_ICON)
    message(FATAL_ERROR "corvel_windows_program(${program} ICON file.ico [SHORTCUT name] "
                        "[DESCRIPTION text]): ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(icon "${PROJECT_SOURCE_DIR}/${arg_ICON}")
  if(NOT EXISTS "${icon}")
    message(FATAL_ERROR "corvel_windows_program(${program}): no icon ${icon}")
  endif()
  # Task Manager, the file's properties and the shortcut's tool tip show the description.
  set(description "${arg_DESCRIPTION}")
  if(NOT description AND arg_SHORTCUT)
    set(description "${arg_SHORTCUT}")
  elseif(NOT description)
    set(description "${program}")
  endif()
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${program}.rc")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_program.rc.in "${rc}" @ONLY)
  target_sources(${program} PRIVATE "${rc}")
  set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS "${icon}")
  set_property(GLOBAL APPEND PROPERTY CORVEL_WINDOWS_PROGRAMS
               "program|$<TARGET_FILE:${program}>|${arg_SHORTCUT}|${icon}|${description}")
  set_property(GLOBAL APPEND PROPERTY CORVEL_WINDOWS_PROGRAM_TARGETS ${program})
endfunction()
