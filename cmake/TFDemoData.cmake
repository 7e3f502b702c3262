# The 'demo_data' test that every test needing the game folder waits for: writes the demo data
# once per test run into OUT with TOOL, then takes the write bits away, so that a test which
# writes must copy it first (tests/DemoDataFolder.h does).
# Inputs: TOOL (a make_demo_data program), OUT (the folder).
if(NOT EXISTS "${TOOL}")
  message(FATAL_ERROR "${TOOL} is not built")
endif()
if(EXISTS "${OUT}")
  file(CHMOD_RECURSE "${OUT}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
  file(REMOVE_RECURSE "${OUT}")
endif()
execute_process(COMMAND "${TOOL}" "${OUT}" RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} ${OUT} failed (${status})")
endif()
file(CHMOD_RECURSE "${OUT}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE FILE_PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
message(STATUS "demo data written by ${TOOL} into ${OUT}")
