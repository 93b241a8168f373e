# What `cmake --install` puts where, and the Debian package CPack makes of it (scripts/package).
include(GNUInstallDirs)
set(CORVEL_RES ${PROJECT_SOURCE_DIR}/res)

# The programs and their manual pages.
install(TARGETS corvel-config corvel-provision corvel-history corvel-station
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The labels' module, loaded by a run that asks for labels from lib/corvel-config beside bin
# (label/label_module.h).
install(TARGETS corvel-labels LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/corvel-config)
install(FILES ${CORVEL_RES}/man/corvel-config.1 ${CORVEL_RES}/man/corvel-provision.1
              ${CORVEL_RES}/man/corvel-history.1 ${CORVEL_RES}/man/corvel-station.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The desktop menu's launcher and its icon, under the name the entry's Icon= asks for.
install(FILES ${CORVEL_RES}/corvel-config.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(CORVEL_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CORVEL_RES}/corvel_config.svg
        DESTINATION ${CORVEL_ICON_DIR}/scalable/apps
        RENAME corvel-config.svg)
# The PNG sizes scripts/icons renders.
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CORVEL_RES}/icons/${size}x${size}.png
          DESTINATION ${CORVEL_ICON_DIR}/${size}x${size}/apps
          RENAME corvel-config.png)
endforeach()
# The station window's launcher and icon, the same way.
install(FILES ${CORVEL_RES}/corvel-station.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CORVEL_RES}/corvel_station.svg
        DESTINATION ${CORVEL_ICON_DIR}/scalable/apps
        RENAME corvel-station.svg)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CORVEL_RES}/station_icons/${size}x${size}.png
          DESTINATION ${CORVEL_ICON_DIR}/${size}x${size}/apps
          RENAME corvel-station.png)
endforeach()

# The headless station's unit, user and sockets template, with the package's scripts.
include(${CMAKE_CURRENT_LIST_DIR}/StationService.cmake)

set(CORVEL_PACKAGE_MAINTAINER "Corvel Config maintainers <maintainers@corvel-config.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvel-config)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvel Config")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configure GPS trackers over a serial port")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Corvel Config sets up a GPS tracker attached by a serial port, usually a USB\n"
  "serial adapter: device ID, server address, data interval, APN, GPRS login, time\n"
  "zone, transmit protocol, device password, authorised numbers and DNS. It sends\n"
  "one frame per setting, waits for the tracker's reply, retransmits and logs each\n"
  "outcome. corvel-provision configures many trackers at once from one profile,\n"
  "with a report per tracker; corvel-station is the window of a provisioning\n"
  "station, one tile per hub socket, and corvel-provision-station.service (not\n"
  "enabled) runs one without a screen.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binaries (dpkg-shlibdeps). Qt loads the window system's platform
# plugin and the SVG icon engine at run time, so no binary names their packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SQL drivers are plugins as well: SQLite for the history's default, PostgreSQL for a shared one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql")
# The Song face the window's font is mapped to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-uming")
include(CPack)
