# corvel_add_gtest(<name> SOURCES ... [LIBS ...] [TIMEOUT seconds] [QT] [NOT_UNDER_WINE test...]
#                  [RUN_UNDER command...] [LABELS label...])
# One gtest executable; every test it holds becomes a ctest test with a time-out. Discovery runs
# at test time, so a test binary never runs during the build (sanitizer builds included).
# QT: the program brings its own main() with a Qt application object (no gtest_main), and its
# tests run on the offscreen platform.
# NOT_UNDER_WINE: tests (Suite.Name) the Windows build leaves out; docs/windows.md says why.
# RUN_UNDER: a command the program runs under, for discovery and for each test (tests/udev's
# mocked devices).
# What the programs under test keep for the user (the provisioning history, its key and journal)
# goes to the build's own folder, never to the home of whoever runs the tests.
set(CORVEL_TEST_HOME "XDG_DATA_HOME=${PROJECT_BINARY_DIR}/test-home/data"
                     "XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-home/config")

function(corvel_add_gtest name)
  cmake_parse_arguments(ARG "QT" "TIMEOUT" "SOURCES;LIBS;NOT_UNDER_WINE;RUN_UNDER;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(NOT ARG_QT)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  corvel_warnings(${name})
  set(env "ASAN_OPTIONS=detect_leaks=1" "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
      ${CORVEL_TEST_HOME})
  if(ARG_QT)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(ARG_RUN_UNDER)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_RUN_UNDER}")
  endif()
  set(labels "")
  if(ARG_LABELS)
    set(labels LABELS "${ARG_LABELS}")
  endif()
  set(filter "")
  if(WIN32 AND ARG_NOT_UNDER_WINE)
    list(JOIN ARG_NOT_UNDER_WINE ":" left_out)
    set(filter TEST_FILTER "-${left_out}")
  endif()
  gtest_discover_tests(${name}
    ${filter}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${labels})
  # The environment is set once the tests are found, by a file ctest reads after gtest's: through
  # gtest_discover_tests' PROPERTIES a list reaches the tests flattened, its first item alone the
  # environment and the rest taken for other properties' names.
  set(environment_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(WRITE "${environment_file}"
       "if(${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${environment_file}")
endfunction()
