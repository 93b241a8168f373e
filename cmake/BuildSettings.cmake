# The three defaults the window shows at every start. They are build settings, not
# literals in the code, so a distributor can ship other values without a patch.
set(CORVEL_DEFAULT_DEVICE_ID "80571924603" CACHE STRING "Default device ID: exactly 11 digits")
set(CORVEL_DEFAULT_DEVICE_PASSWORD "123456" CACHE STRING "Default device password: exactly 6 digits")
set(CORVEL_DEFAULT_SERVER_IP "203.0.113.10" CACHE STRING "Default server IPv4 address, dotted quad")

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
if(CORVEL_DEFAULT_SERVER_IP MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  set(_ip_ok TRUE)
  foreach(_i RANGE 1 4)
    set(_octet "${CMAKE_MATCH_${_i}}")
    string(LENGTH "${_octet}" _len)
    if(_len GREATER 3 OR _octet GREATER 255)
      set(_ip_ok FALSE)
    endif()
    list(APPEND _octets "${_octet}")
  endforeach()
endif()
if(NOT _ip_ok)
  message(FATAL_ERROR
    "CORVEL_DEFAULT_SERVER_IP must be an IPv4 address a.b.c.d with each part 0-255; got \"${CORVEL_DEFAULT_SERVER_IP}\"")
endif()
list(GET _octets 0 CORVEL_DEFAULT_SERVER_IP_0)
list(GET _octets 1 CORVEL_DEFAULT_SERVER_IP_1)
list(GET _octets 2 CORVEL_DEFAULT_SERVER_IP_2)
list(GET _octets 3 CORVEL_DEFAULT_SERVER_IP_3)

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/corvel/build_settings.h @ONLY)
