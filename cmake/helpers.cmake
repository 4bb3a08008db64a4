# Small helpers so that each module's CMakeLists.txt is one or two lines and new
# source files are picked up without editing any build file.

# cellbrg_library(NAME [DIRS dir...] [DEPS lib...] [EXCLUDE regex...])
# A static library of every .cpp in the current directory (and the listed
# subdirectories), less those whose path matches an EXCLUDE regex. A module
# without sources yet is an interface library.
function(cellbrg_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;SYSTEM_LIBS;EXCLUDE" ${ARGN})
  set(globs "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(d IN LISTS ARG_DIRS)
    list(APPEND globs "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp")
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  foreach(rx IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${rx}")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
  endif()
endfunction()

# cellbrg_test(NAME LIBS lib...)
# One GoogleTest program of every .cpp in the current directory.
# Tests find the shared real-world files through CELLBRG_TESTDATA (the cache
# variable CELLBRG_TESTDATA_DIR; may be absent). A test that needs them has
# "SharedData" in its name: it gets the ctest label "testdata" and skips with
# GTEST_SKIP when the folder is absent, so ctest lists it as not run.
function(cellbrg_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    CELLBRG_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CELLBRG_BINARY_DIR="${PROJECT_BINARY_DIR}"
    CELLBRG_TESTDATA="${CELLBRG_TESTDATA_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    TEST_FILTER "-*SharedData*"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT 300)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    TEST_FILTER "*SharedData*"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT 300 LABELS testdata)
endfunction()
