# Tracker emulator: the protocol core as a library (tests use it in-process, with the memory
# serial port) and the pseudo-terminal program around it.
add_library(tracker_sim_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/faults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_assembler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_dump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sim_serial_port.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tracker_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tracker_settings.cpp)
target_include_directories(tracker_sim_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tracker_sim_core PUBLIC corvel_protocol corvel_serial_api)
corvel_warnings(tracker_sim_core)

if(UNIX)
  add_executable(tracker-sim
    ${CMAKE_CURRENT_LIST_DIR}/main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pty_emulator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim_options.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pty_line.cpp)
  target_link_libraries(tracker-sim PRIVATE tracker_sim_core)
  corvel_warnings(tracker-sim)
endif()
