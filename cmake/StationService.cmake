# The headless station as a systemd service: the unit, its system user (sysusers.d), the
# sockets template in /etc and the Debian package's maintainer scripts that apply the user.
# The unit names the program where the install at hand puts it (the prefix is only known then:
# CPack installs to /usr whatever the build's prefix), so cmake/install-station-service.cmake
# writes it at install time.
include(${CMAKE_CURRENT_LIST_DIR}/SystemdDirs.cmake)

set(CORVEL_SERVICE_RES ${PROJECT_SOURCE_DIR}/res/station-service)
install(CODE "
  set(CORVEL_SERVICE_RES \"${CORVEL_SERVICE_RES}\")
  set(CORVEL_SERVICE_WORK_DIR \"${CMAKE_CURRENT_BINARY_DIR}/station-service\")
  set(CORVEL_SERVICE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(CORVEL_SYSTEMD_UNIT_DIR \"${CORVEL_SYSTEMD_UNIT_DIR}\")
  set(CORVEL_SYSUSERS_DIR \"${CORVEL_SYSUSERS_DIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install-station-service.cmake\")
")

set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CORVEL_SERVICE_RES}/debian/postinst ${CORVEL_SERVICE_RES}/debian/prerm
    ${CORVEL_SERVICE_RES}/debian/postrm ${CORVEL_SERVICE_RES}/debian/conffiles)
# The scripts 755 and conffiles 644 whatever the checkout's modes.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
