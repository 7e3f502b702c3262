# Run after a test program links: asks it for its tests and writes one CTest entry per suite.
# A process per suite instead of per test: a sanitizer build spends about a second starting and
# ending each process, which for single tests cost more than the tests themselves.
# Inputs: PROGRAM, PREFIX (entry names are <PREFIX>.<suite>), OUT (the file CTest includes),
# WORKDIR, TIMEOUT (seconds per suite), FIXTURES (fixtures every entry needs; may be empty),
# ENVIRONMENT (';'-separated NAME=value list, passed with '|' in place of ';').
execute_process(
  COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  TIMEOUT 60
  RESULT_VARIABLE status
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${PROGRAM} could not list its tests (${status}):\n${listing}\n${errors}")
endif()

# A bracket argument keeps the ';' between the variables: the property reads it as a list.
string(REPLACE "|" ";" environment "${ENVIRONMENT}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(count 0)
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with a dot, maybe followed by a comment.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    # *Child suites only run inside tests/ChildProcess.h's child; disabled suites never.
    if(suite MATCHES "Child$" OR suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    set(name "${PREFIX}.${suite}")
    string(APPEND content
      "add_test([=[${name}]=] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==] --gtest_color=no)\n"
      "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
      " TIMEOUT ${TIMEOUT} ENVIRONMENT [==[${environment}]==] LABELS [=[${PREFIX}]=]")
    if(FIXTURES)
      string(APPEND content " FIXTURES_REQUIRED [=[${FIXTURES}]=]")
    endif()
    string(APPEND content ")\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} lists no test suite")
endif()
file(WRITE "${OUT}" "${content}")
