# Runs a program with no display in its environment and checks its exit status and what it
# printed. A program that reached for the window system would abort here instead.
#
#   cmake -DPROGRAM=path -DARGS="--help" -DEXPECTED_STATUS=0 -DEXPECTED_OUTPUT=regex
#         -P without_display.cmake
#
# ARGS is split at blanks, so that one -D holds them all.
foreach(variable DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM)
  unset(ENV{${variable}})
endforeach()
separate_arguments(arguments UNIX_COMMAND "${ARGS}")
execute_process(
  COMMAND "${PROGRAM}" ${arguments}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
  TIMEOUT 20)
if(NOT status STREQUAL "${EXPECTED_STATUS}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: exit status '${status}', expected ${EXPECTED_STATUS}\n${output}")
endif()
if(NOT output MATCHES "${EXPECTED_OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: printed\n${output}\nexpected it to match: ${EXPECTED_OUTPUT}")
endif()
