# The Windows package, once every program has been added: windows-package.txt in the build folder
# says what goes in it, and the target corvel-msi (not part of the default build) stages it in
# package/stage/ and builds the installer package/corvel-config-VERSION-windows-x64.msi from it.
# scripts/package-windows zips the same stage.
#
# windows-package.txt, one line each ('|' between fields):
#   version|1.2.0
#   program|path of PROGRAM.exe|its Start menu shortcut's name, empty for none|icon.ico|description
#   module|path of a DLL the programs load at run time, beside them (no import names it)
#   dlls|FOLDER                   where the DLLs a program or plugin imports are looked up, in order
#   plugin|PLUGIN.dll|FOLDER      a Qt plugin and its folder beside the programs
get_property(programs GLOBAL PROPERTY CORVEL_WINDOWS_PROGRAMS)
get_property(program_targets GLOBAL PROPERTY CORVEL_WINDOWS_PROGRAM_TARGETS)
# The platform plugin, the native style, and SQLite and PostgreSQL for the history (Qt6Sql.dll,
# and libpq.dll with OpenSSL's two DLLs, follow from the imports of the drivers). The offscreen
# platform is the one corvel-provision.exe and corvel-history.exe draw their labels on: they need
# no window.
set(plugins
    "plugin|${CORVEL_QT_WINDOWS_PLUGINS}/platforms/qwindows.dll|platforms"
    "plugin|${CORVEL_QT_WINDOWS_PLUGINS}/platforms/qoffscreen.dll|platforms"
    "plugin|${CORVEL_QT_WINDOWS_PLUGINS}/styles/qwindowsvistastyle.dll|styles"
    "plugin|${CORVEL_QT_WINDOWS_PLUGINS}/sqldrivers/qsqlite.dll|sqldrivers"
    "plugin|${CORVEL_QT_WINDOWS_PLUGINS}/sqldrivers/qsqlpsql.dll|sqldrivers")
set(dll_folders
    "dlls|${CORVEL_QT_WINDOWS_BIN}"
    "dlls|${CORVEL_MINGW_RUNTIME_DIR}"
    "dlls|${CORVEL_MINGW_SYSROOT_BIN}")
# The labels' module, loaded only by a run that asks for labels; Qt Print Support and libzint
# follow from its imports.
list(APPEND programs "module|$<TARGET_FILE:corvel-labels>")
list(APPEND program_targets corvel-labels)
list(JOIN programs "\n" program_lines)
list(JOIN plugins "\n" plugin_lines)
list(JOIN dll_folders "\n" dll_lines)
file(GENERATE OUTPUT ${CORVEL_WINDOWS_PACKAGE}
     CONTENT "version|${CORVEL_WINDOWS_VERSION}\n${program_lines}\n${dll_lines}\n${plugin_lines}\n")

add_custom_command(
  OUTPUT ${CORVEL_MSI}
  COMMAND ${PROJECT_SOURCE_DIR}/cmake/windows-stage.sh ${CORVEL_WINDOWS_PACKAGE} ${CMAKE_OBJDUMP}
          ${CMAKE_STRIP} ${CORVEL_WINDOWS_STAGE}
  COMMAND ${PROJECT_SOURCE_DIR}/cmake/windows-msi.sh ${CORVEL_WINDOWS_PACKAGE}
          ${CORVEL_WINDOWS_STAGE} ${CORVEL_MSI}
  DEPENDS ${program_targets} ${CORVEL_WINDOWS_PACKAGE} ${PROJECT_SOURCE_DIR}/cmake/windows-stage.sh
          ${PROJECT_SOURCE_DIR}/cmake/windows-msi.sh
  COMMENT "Staging the Windows package and building its installer"
  VERBATIM)
add_custom_target(corvel-msi DEPENDS ${CORVEL_MSI})
