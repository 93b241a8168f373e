# Checks the shape of the three default settings. Included by BuildSettings.cmake, and runnable
# on its own (cmake -DCORVEL_DEFAULT_...=... -P CheckDefaults.cmake) so tests can try bad values.
set(_d "[0-9]")
if(NOT CORVEL_DEFAULT_DEVICE_ID MATCHES "^${_d}${_d}${_d}${_d}${_d}${_d}${_d}${_d}${_d}${_d}${_d}$")
  message(FATAL_ERROR
    "CORVEL_DEFAULT_DEVICE_ID must be exactly 11 digits (0-9); got \"${CORVEL_DEFAULT_DEVICE_ID}\"")
endif()
if(NOT CORVEL_DEFAULT_DEVICE_PASSWORD MATCHES "^${_d}${_d}${_d}${_d}${_d}${_d}$")
  message(FATAL_ERROR
    "CORVEL_DEFAULT_DEVICE_PASSWORD must be exactly 6 digits (0-9); got \"${CORVEL_DEFAULT_DEVICE_PASSWORD}\"")
endif()

set(_ip_ok FALSE)
set(CORVEL_DEFAULT_SERVER_IP_OCTETS "")
if(CORVEL_DEFAULT_SERVER_IP MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  set(_ip_ok TRUE)
  foreach(_i RANGE 1 4)
    set(_octet "${CMAKE_MATCH_${_i}}")
    string(LENGTH "${_octet}" _len)
    if(_len GREATER 3 OR _octet GREATER 255)
      set(_ip_ok FALSE)
    endif()
    list(APPEND CORVEL_DEFAULT_SERVER_IP_OCTETS "${_octet}")
  endforeach()
endif()
if(NOT _ip_ok)
  message(FATAL_ERROR
    "CORVEL_DEFAULT_SERVER_IP must be an IPv4 address a.b.c.d with each part 0-255; got \"${CORVEL_DEFAULT_SERVER_IP}\"")
endif()
