# Shared settings for the project's own targets.

find_program(QS_CCACHE ccache)
if(QS_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${QS_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QS_CCACHE})
endif()

if(QS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings for our own code only (third-party headers come in as system includes).
function(qs_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor)
  if(QS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 misfires these at -O2 and under the sanitizers on standard-library code.
  target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-array-bounds)
endfunction()

# A plug-in folder: a static library with hidden symbols that links into the one plug-in.
# DEPS are the lower folders (and libraries) it links; RECORDS the higher folders whose
# header-only record types it may include without linking them (see CONTRIBUTING.md).
function(qs_plugin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;RECORDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  foreach(folder IN LISTS ARG_RECORDS)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/${folder}/include)
  endforeach()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  qs_warnings(${name})
endfunction()

# A test executable registered with CTest.
function(qs_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  qs_warnings(${name})
  # Tests find the checkout's fixtures from here, never through __FILE__ (which ccache may
  # make relative).
  target_compile_definitions(${name} PRIVATE QS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QS_TEST=1")
endfunction()
