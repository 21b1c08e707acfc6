# Precompiled headers: the standard and library headers nearly every file
# parses (JSON above all), once per target instead of once per file.
option(PAVO_PCH "Precompile the headers most files include" ON)
set(PAVO_PCH_STD <algorithm> <functional> <map> <memory> <mutex> <optional> <string> <utility> <vector>)
set(PAVO_PCH_APP ${PAVO_PCH_STD} <nlohmann/json.hpp> [["platform/core/Foundation.h"]] [["platform/ui/View.h"]])
function(pavo_precompile name)
  if(PAVO_PCH)
    target_precompile_headers(${name} PRIVATE ${ARGN})
    pavo_pch_options(${name})
  endif()
endfunction()
# The app's libraries are built with the same flags, so they share the
# precompiled header of the lowest one instead of each making its own copy.
function(pavo_precompile_from name from)
  if(PAVO_PCH)
    target_precompile_headers(${name} REUSE_FROM ${from})
    pavo_pch_options(${name})
  endif()
endfunction()
# A precompiled header without clang's build timestamp lets ccache reuse the
# objects built against it.
function(pavo_pch_options name)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

# Each source folder is one static library made of every .cpp in it, so that
# adding a class is adding its two files.
function(pavo_library name dir)
  cmake_parse_arguments(ARG "" "PCH_FROM" "DIRS;DEPS;PCH" ${ARGN})
  set(_srcs)
  foreach(d ${dir} ${ARG_DIRS})
    file(GLOB _dir_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND _srcs ${_dir_srcs})
  endforeach()
  if(NOT _srcs)
    set(_srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_PCH)
    pavo_precompile(${name} ${ARG_PCH})
  elseif(ARG_PCH_FROM)
    pavo_precompile_from(${name} ${ARG_PCH_FROM})
  endif()
endfunction()

# The app itself: every .cpp of several folders in one static library, since its
# screens and the application delegate call each other. Programs and tests link
# it whole, so screens that register themselves by name are kept.
function(pavo_app_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
  set(_srcs)
  foreach(dir ${ARG_DIRS})
    file(GLOB _dir_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND _srcs ${_dir_srcs})
  endforeach()
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM _srcs ${CMAKE_SOURCE_DIR}/${ex})
  endforeach()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  pavo_precompile_from(${name} pavo_platform)
endfunction()

# One test program per folder under tests/, every .cpp in it and in its subfolders.
function(pavo_test_suite name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  add_dependencies(${name} pavo_resources)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE PAVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             PAVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Every test program has the same flags: they share one precompiled header.
  if(PAVO_PCH)
    if(NOT TARGET pavo_test_pch)
      add_library(pavo_test_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
      target_link_libraries(pavo_test_pch PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(pavo_test_pch PRIVATE PAVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                       PAVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
      target_precompile_headers(pavo_test_pch PRIVATE ${PAVO_PCH_APP} <gtest/gtest.h> [["platform/ui/ViewController.h"]])
      pavo_pch_options(pavo_test_pch)
    endif()
    target_precompile_headers(${name} REUSE_FROM pavo_test_pch)
    pavo_pch_options(${name})
  endif()
  # The suite runs as a few shards, each one process running its share of the
  # tests: a process per test would cost more in start-up under the sanitizers
  # than most tests take. A shard spends most of its time waiting on real
  # timers, so it takes one of ctest's slots, as a script does.
  foreach(shard RANGE 1 ${PAVO_TEST_SHARDS})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${name}.${shard} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name}.${shard} PROPERTIES
      ENVIRONMENT "PAVO_RESOURCES_DIR=${PAVO_RESOURCES_OUT};GTEST_TOTAL_SHARDS=${PAVO_TEST_SHARDS};GTEST_SHARD_INDEX=${index}"
      TIMEOUT 600)
  endforeach()
endfunction()
