# Part of `cmake --install` (and of CPack's staging install); the variables come from
# cmake/StationService.cmake. Installing to /usr (the Debian package) puts the files in the
# system's own folders; any other prefix keeps them under it, so a scratch install never
# writes outside its folder.
string(REGEX REPLACE "(.)/+$" "\\1" prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr")
  set(unit_dir "${CORVEL_SYSTEMD_UNIT_DIR}")
  set(sysusers_dir "${CORVEL_SYSUSERS_DIR}")
  set(conf_dir /etc/corvel-config)
else()
  set(unit_dir "${prefix}/lib/systemd/system")
  set(sysusers_dir "${prefix}/lib/sysusers.d")
  set(conf_dir "${prefix}/etc/corvel-config")
endif()

if(IS_ABSOLUTE "${CORVEL_SERVICE_BINDIR}")
  set(CORVEL_PROVISION_PATH "${CORVEL_SERVICE_BINDIR}/corvel-provision")
else()
  set(CORVEL_PROVISION_PATH "${prefix}/${CORVEL_SERVICE_BINDIR}/corvel-provision")
endif()
# One file per destination: installs to different places may run at once (the tests do).
string(MD5 destination "$ENV{DESTDIR}|${prefix}")
set(unit "${CORVEL_SERVICE_WORK_DIR}/${destination}/corvel-provision-station.service")
configure_file("${CORVEL_SERVICE_RES}/corvel-provision-station.service.in" "${unit}" @ONLY)

set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${unit}" DESTINATION "${unit_dir}" PERMISSIONS ${readable})
file(REMOVE_RECURSE "${CORVEL_SERVICE_WORK_DIR}/${destination}")
file(INSTALL "${CORVEL_SERVICE_RES}/corvel-config.sysusers"
     DESTINATION "${sysusers_dir}" RENAME corvel-config.conf PERMISSIONS ${readable})
# The operator's sockets, once learnt, are never overwritten by a later install (the package
# has dpkg's conffile handling for that).
if(EXISTS "$ENV{DESTDIR}${conf_dir}/sockets.ini")
  message(STATUS "Kept: $ENV{DESTDIR}${conf_dir}/sockets.ini")
else()
  file(INSTALL "${CORVEL_SERVICE_RES}/sockets.ini" DESTINATION "${conf_dir}"
       PERMISSIONS ${readable})
endif()
