# The three defaults the window shows at every start. They are build settings, not
# literals in the code, so a distributor can ship other values without a patch.
set(CORVEL_DEFAULT_DEVICE_ID "80571924603" CACHE STRING "Default device ID: exactly 11 digits")
set(CORVEL_DEFAULT_DEVICE_PASSWORD "123456" CACHE STRING "Default device password: exactly 6 digits")
set(CORVEL_DEFAULT_SERVER_IP "203.0.113.10" CACHE STRING "Default server IPv4 address, dotted quad")

include(${CMAKE_CURRENT_LIST_DIR}/CheckDefaults.cmake)
list(GET CORVEL_DEFAULT_SERVER_IP_OCTETS 0 CORVEL_DEFAULT_SERVER_IP_0)
list(GET CORVEL_DEFAULT_SERVER_IP_OCTETS 1 CORVEL_DEFAULT_SERVER_IP_1)
list(GET CORVEL_DEFAULT_SERVER_IP_OCTETS 2 CORVEL_DEFAULT_SERVER_IP_2)
list(GET CORVEL_DEFAULT_SERVER_IP_OCTETS 3 CORVEL_DEFAULT_SERVER_IP_3)

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/corvel/build_settings.h @ONLY)

# Targets that read the settings (or the version) link this.
add_library(corvel_build_settings INTERFACE)
target_include_directories(corvel_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
