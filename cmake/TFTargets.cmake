# Under TF_UNITY a library or test program compiles as a few sources that each include up to
# TF_UNITY_BATCH of its own, so file-local names (static functions, anonymous namespaces, macros)
# must differ between the sources of one target, or the source is listed in cmake/UnitySkip.txt;
# scripts/check-unity.sh finds clashes.
function(tf_unity name)
  if(TF_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TF_UNITY_BATCH})
    file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/UnitySkip.txt skipped REGEX "^[^#]")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/UnitySkip.txt)
    foreach(source ${skipped})
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
endfunction()

# With libFuzzer the libraries carry its coverage, so that a fuzzer sees inside the readers; the
# tests and tools that link them need none of their own and leave it out.
function(tf_fuzz_coverage name)
  if(TF_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# One static library per source folder; sources are picked up from the folder itself,
# so adding a class never needs a build-file edit. The libraries it uses follow; those after
# PRIVATE are its own, which a program that links it does not compile against.
function(tf_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
    tf_unity(${name})
    tf_fuzz_coverage(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
  string(REPLACE "/" "_" tgt ${dir})
  set_property(GLOBAL PROPERTY TF_LIB_${tgt} ${name})
endfunction()

# The game library: every source of the listed folders in one target; each folder still
# maps to it for its test program.
function(tf_game_library name)
  cmake_parse_arguments(ARG "" "" "DIRS" ${ARGN})
  set(srcs)
  foreach(dir ${ARG_DIRS})
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${dir_srcs})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_UNPARSED_ARGUMENTS})
  tf_unity(${name})
  tf_fuzz_coverage(${name})
  foreach(dir ${ARG_DIRS})
    string(REPLACE "/" "_" tgt ${dir})
    set_property(GLOBAL PROPERTY TF_LIB_${tgt} ${name})
  endforeach()
endfunction()

# tests/<dir>/*.cpp become one test program linked against the folder's library.
# Sub-folders of a test folder hold shared fixtures and helpers (tests/<dir>/support/*.cpp).
function(tf_tests dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/${dir}/support/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" tgt ${dir})
  get_property(lib GLOBAL PROPERTY TF_LIB_${tgt})
  # Above the platform layer a fatal report writes its crash file into a temporary folder.
  if(NOT lib STREQUAL "platform")
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/tests/FatalInTempFolder.cpp)
  endif()
  add_executable(tests_${tgt} ${srcs})
  target_link_libraries(tests_${tgt} PRIVATE ${lib} GTest::gtest GTest::gmock GTest::gtest_main)
  tf_unity(tests_${tgt})
  target_include_directories(tests_${tgt} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(tests_${tgt} PRIVATE TF_BINARY_DIR="${CMAKE_BINARY_DIR}"
                                                  TF_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                  TF_DEMO_DATA_DIR="${TF_DEMO_DATA_DIR}"
                                                  TF_DEMO_DATA_TOOL="${TF_DEMO_DATA_TOOL_PATH}")
  # A program whose tests use the shared demo data folder waits for the demo_data entry.
  set(fixtures "")
  foreach(src ${srcs})
    file(STRINGS ${src} uses REGEX "#include \"Demo(DataFolder|GameSuite).h\"")
    if(uses)
      set(fixtures demo_data)
    endif()
  endforeach()
  tf_discover_suites(tests_${tgt} ${tgt} "${fixtures}")
endfunction()

# One CTest entry per suite of a test program, listed when the program is linked.
# Suites named *Child hold bodies that tests/ChildProcess.h runs in a child process only.
function(tf_discover_suites target prefix fixtures)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(list_file ${base}_suites.cmake)
  set(include_file ${base}_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D PREFIX=${prefix}
            -D OUT=${list_file} -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR} -D TIMEOUT=${TF_SUITE_TIMEOUT}
            -D FIXTURES=${fixtures} -D "ENVIRONMENT=SDL_VIDEODRIVER=dummy|SDL_AUDIODRIVER=dummy"
            -P ${CMAKE_SOURCE_DIR}/cmake/TFListSuites.cmake
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS [==[${list_file}]==])\n"
    "  include([==[${list_file}]==])\n"
    "else()\n"
    "  add_test([=[${prefix}_NOT_BUILT]=] [=[${prefix}_NOT_BUILT]=])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Every tools/<name>.cpp is one program that builds data. It links the library given after the
# folder, or the one named for it by a <name>:<library> pair after USES.
function(tf_tools dir library)
  cmake_parse_arguments(ARG "" "" "USES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  set(names)
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    list(APPEND names ${name})
    set(uses ${library})
    foreach(pair ${ARG_USES})
      if(pair MATCHES "^${name}:(.+)$")
        set(uses ${CMAKE_MATCH_1})
      endif()
    endforeach()
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${uses})
    target_compile_definitions(${name} PRIVATE TF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    set_property(GLOBAL APPEND PROPERTY TF_TOOLS ${name})
  endforeach()
  # A renamed or removed tool would otherwise leave its pair behind unnoticed.
  foreach(pair ${ARG_USES})
    string(REGEX REPLACE ":.*" "" name ${pair})
    if(NOT name IN_LIST names)
      message(FATAL_ERROR "tf_tools: ${dir}/${name}.cpp, named after USES, does not exist")
    endif()
  endforeach()
endfunction()

# 'header_check' compiles every header below the given folders alone, each in a source of its own
# that includes nothing else, so that a header that leans on what its includers brought in before
# it fails here and not in the next file that includes it first. Its sources get the tests'
# include folder and definitions, and the libraries after LIBRARIES. Not part of 'all': ./test.sh
# builds it.
function(tf_header_check name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBRARIES;DEFINITIONS" ${ARGN})
  set(srcs)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    foreach(header ${headers})
      set(src ${CMAKE_BINARY_DIR}/${name}/${header}.cpp)
      # Written only when it differs, so that a new configure compiles nothing again.
      file(CONFIGURE OUTPUT ${src} CONTENT "#include \"${header}\"\n" @ONLY)
      list(APPEND srcs ${src})
    endforeach()
  endforeach()
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${srcs})
  # Each header in a source of its own, whatever the tree's unity setting; nothing runs the
  # objects, so they carry no debug information.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_compile_options(${name} PRIVATE -g0)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
endfunction()

# Every bench/*.cpp is one Google Benchmark program.
function(tf_benchmarks dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    add_executable(bench_${name} ${src})
    target_compile_definitions(bench_${name} PRIVATE TF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    target_link_libraries(bench_${name} PRIVATE ${ARGN} benchmark::benchmark benchmark::benchmark_main)
  endforeach()
endfunction()

# Every fuzz/*.cpp is one fuzz target: a libFuzzer program under clang (TF_LIBFUZZER), else a
# driver that replays the files and folders it is given. fuzz/FuzzMain.cpp holds what they share.
function(tf_fuzz_targets dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${dir}/FuzzMain.cpp)
  # 'fuzz_targets' builds them all (scripts/fuzz.sh), without the rest of the tree.
  add_custom_target(fuzz_targets)
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    add_executable(fuzz_${name} ${src} ${CMAKE_SOURCE_DIR}/${dir}/FuzzMain.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
    if(TF_LIBFUZZER)
      target_compile_definitions(fuzz_${name} PRIVATE TF_LIBFUZZER=1)
      target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer-no-link)
      target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    endif()
    add_dependencies(fuzz_targets fuzz_${name})
    set_property(GLOBAL APPEND PROPERTY TF_FUZZ_TARGETS fuzz_${name})
  endforeach()
endfunction()
