# One static library per source folder; sources are picked up from the folder itself,
# so adding a class never needs a build-file edit.
function(tf_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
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
  target_include_directories(tests_${tgt} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(tests_${tgt} PRIVATE TF_BINARY_DIR="${CMAKE_BINARY_DIR}"
                                                  TF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Suites named *Child hold bodies that tests/ChildProcess.h runs in a child process only.
  gtest_discover_tests(tests_${tgt} DISCOVERY_TIMEOUT 60 TEST_FILTER "-*Child.*"
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# Every tools/<name>.cpp is one program that builds data.
function(tf_tools dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_compile_definitions(${name} PRIVATE TF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  endforeach()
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
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    add_executable(fuzz_${name} ${src} ${CMAKE_SOURCE_DIR}/${dir}/FuzzMain.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
    if(TF_LIBFUZZER)
      target_compile_definitions(fuzz_${name} PRIVATE TF_LIBFUZZER=1)
      target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    endif()
  endforeach()
endfunction()
