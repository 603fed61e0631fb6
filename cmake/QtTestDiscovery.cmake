# Writes the ctest entries of one shared Qt Test program: one test per test
# function, named <prefix><Class>.<function>, as the program lists them with
# --list; a class listed alone (its functions run in order) is one test
# <prefix><Class>. Run with cmake -P after each build of the program (tests/CMakeLists.txt):
#   -D TEST_EXECUTABLE=... -D TEST_PREFIX=... -D CTEST_FILE=...
#   -D WORKING_DIRECTORY=... -D SOURCE_DIR=... -D BUILD_DIR=...
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${TEST_EXECUTABLE} --list
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result})")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_]+)(\\.([A-Za-z0-9_]+))?$")
    set(name "${TEST_PREFIX}${line}")
    string(APPEND content
      "add_test([=[${name}]=] [=[${TEST_EXECUTABLE}]=] [=[${CMAKE_MATCH_1}]=] ${CMAKE_MATCH_3})\n"
      "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=] "
      "ENVIRONMENT [=[QT_QPA_PLATFORM=offscreen]=] ENVIRONMENT_MODIFICATION "
      "[=[LUMIDESK_SOURCE_DIR=set:${SOURCE_DIR};LUMIDESK_BUILD_DIR=set:${BUILD_DIR}]=])\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test functions")
endif()
file(WRITE ${CTEST_FILE} "${content}")
