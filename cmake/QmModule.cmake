# One library target per folder, with the folder's *_test.cpp files as one GoogleTest executable.
#
#   qm_module(<target> [DEPS <targets...>] [TEST_DEPS <targets...>])
#
# Sources are the folder's *.cpp files (not recursive); *_test.cpp go to <target>_test.
# The library is STATIC, or INTERFACE when the folder has only headers so far.
# Every test runs with this environment: no display or sound, and the data, cache and temporary
# folders inside the build tree, so a test never touches the user's files or another user's.
set(QM_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${QM_TEST_HOME}/data ${QM_TEST_HOME}/cache ${QM_TEST_HOME}/tmp)
set(QM_TEST_ENVIRONMENT
    "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;XDG_DATA_HOME=${QM_TEST_HOME}/data;XDG_CACHE_HOME=${QM_TEST_HOME}/cache;TMPDIR=${QM_TEST_HOME}/tmp;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/testing/lsan.supp:print_suppressions=0")

function(qm_module target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources)
  set(test_sources)
  foreach(src IN LISTS all_sources)
    if(src MATCHES "_test\\.cpp$")
      list(APPEND test_sources ${src})
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()

  if(lib_sources)
    add_library(${target} STATIC ${lib_sources})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    qm_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()

  if(test_sources)
    add_executable(${target}_test ${test_sources})
    target_link_libraries(${target}_test PRIVATE ${target} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    qm_warnings(${target}_test)
    gtest_discover_tests(${target}_test
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "${QM_TEST_ENVIRONMENT}")
  endif()
endfunction()

function(qm_warnings target)
  # GCC 12 reports false -Wrestrict overlaps inside std::string at -O3 (GCC bug 105329).
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror $<$<CONFIG:Release>:-Wno-restrict>)
endfunction()
