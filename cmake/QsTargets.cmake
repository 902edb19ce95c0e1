# Shared settings for the project's own targets.

find_program(QS_CCACHE ccache)
if(QS_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${QS_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QS_CCACHE})
endif()

# Debug information is line tables only (-g1) in the optimised and the sanitizer builds:
# backtraces, sanitizer reports and profiles keep their files and lines, and a cold build
# takes about a third less. QS_FULL_DEBUG_INFO=ON keeps everything (variables, types) for
# a debugger; the plain Debug build always does.
option(QS_FULL_DEBUG_INFO "Full debug information in the RelWithDebInfo and sanitizer builds" OFF)
if(NOT QS_FULL_DEBUG_INFO)
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
  if(QS_SANITIZE)
    add_compile_options(-g1)
  endif()
endif()

# Each target's sources are compiled in batches of QS_UNITY_BATCH (a unity build): the
# headers every source includes (the standard library, GoogleTest, qpdf, the host's) are
# read once a batch instead of once a source, which makes a cold build several times
# cheaper. QS_UNITY=OFF compiles every source on its own (quicker after a one-file change).
option(QS_UNITY "Compile each target's sources in batches (unity build)" ON)
set(QS_UNITY_BATCH 16 CACHE STRING "Sources per batch of a unity build")
if(QS_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${QS_UNITY_BATCH})
endif()

# qs_build_apart(FILES...): sources of the current folder compiled on their own, outside
# the batches, because a file-local name of theirs clashes with one of another source of
# the same target. Renaming the clash (or sharing the helper) lets a file back in.
function(qs_build_apart)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# lld links the test programs (each holds the host and the plug-in's folders) several times
# faster than the default linker, with far less memory.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" QS_HAVE_LLD)
if(QS_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The sanitizer build: AddressSanitizer and UndefinedBehaviorSanitizer. A failed UBSan check
# executes a trap instruction, which AddressSanitizer reports with its stack
# (qs_sanitizer_options), instead of calling UBSan's runtime with a record of the place
# checked. With GCC those records, a million in the plug-in, are guarded by AddressSanitizer
# like any global: they made its data 31 MB, which every start of a program that loads it
# relocated and registered. Trapping makes a start of qshost less than half as long, the
# sanitizer build's tests a seventh quicker and its compile a tenth. What it costs: no
# message says which rule was broken (the stack says where), and GCC leaves out the check
# of an object's dynamic type (vptr). QS_UBSAN_MESSAGES=ON restores both.
option(QS_UBSAN_MESSAGES "In the sanitizer build, UBSan's messages and its vptr check" OFF)
if(QS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(NOT QS_UBSAN_MESSAGES)
    add_compile_options(-fsanitize-undefined-trap-on-error)
  endif()
endif()

# qs_sanitizer_options(TARGET): the sanitizer build's default options, in a program of it.
function(qs_sanitizer_options name)
  if(QS_SANITIZE)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/sanitizer-options.c)
  endif()
endfunction()

# The fuzzing build (fuzz/): everything instrumented for libFuzzer's coverage and checked by
# the sanitizers; the fuzzing targets link libFuzzer's main.
if(QS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QS_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# clang 14 with libstdc++ 12 in C++20 refuses qpdf's JSON.hh (a defaulted destructor needs
# std::vector<JSON> while JSON is incomplete). A copy with that destructor written out, found
# before the original, mends it; nothing else changes.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  find_file(QS_QPDF_JSON_HEADER qpdf/JSON.hh)
  if(QS_QPDF_JSON_HEADER)
    file(READ ${QS_QPDF_JSON_HEADER} QS_QPDF_JSON)
    string(REPLACE "virtual ~JSON_array() = default;" "virtual ~JSON_array() {}" QS_QPDF_JSON
           "${QS_QPDF_JSON}")
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/clang-compat/qpdf/JSON.hh CONTENT "${QS_QPDF_JSON}"
         @ONLY)
    include_directories(BEFORE SYSTEM ${CMAKE_BINARY_DIR}/clang-compat)
  endif()
endif()

# Warnings for our own code only (third-party headers come in as system includes).
function(qs_warnings target)
  # The C++-only ones only for C++: a target may have a C source (the sanitizer build's
  # options), and with -Werror GCC refuses a C++ option given for C.
  set(cxx_only -Wnon-virtual-dtor)
  if(QS_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A batch includes its sources, so GCC takes a source's own types in an anonymous
    # namespace for a header's.
    list(APPEND cxx_only -Wno-subobject-linkage)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow=local)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  endif()
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${cxx_only}>")
  if(QS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 misfires these at -O2 and under the sanitizers on standard-library code.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-array-bounds)
  endif()
endfunction()

# A plug-in folder: a static library with hidden symbols that links into the one plug-in.
# DEPS are the lower folders (and libraries) it links (see CONTRIBUTING.md).
function(qs_plugin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  qs_warnings(${name})
endfunction()

# CTest runs each test suite of a test program as one test (the suite's tests in one process):
# starting a program once for each of 1,500 tests cost more than most of the tests.
# QS_CTEST_PER_TEST=ON registers every test on its own instead (`ctest -R Suite.Test`).
option(QS_CTEST_PER_TEST "Register each GoogleTest test with CTest on its own, not each suite" OFF)
# The short suites of a program (under 3 s, cmake/test-seconds.txt lists the others) run eight
# to a process: under the sanitizers a program's start and exit cost more than most of them.
# QS_CTEST_BATCH=OFF gives each its own CTest test (`ctest -R Suite`).
option(QS_CTEST_BATCH "Run a test program's short suites several to a CTest test" ON)

# Registers the test program NAME with CTest, one test for each of its suites (see
# QsTestSuites.cmake): the list is written after each link and read when CTest starts.
function(qs_register_test_suites name)
  cmake_parse_arguments(ARG "" "" "LABELS;LAUNCHER" ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  # A suite driven with real input (label "gui") waits for windows and keys with time-outs: it
  # takes two CTest slots, so that a parallel run never starves it of the processor. (With
  # three they held three fifths of the sanitizer build's slots while they mostly waited, and
  # its tests took 299 s on 8 cores against 266-277 s with two; with one, several failed.)
  set(processors "")
  if("gui" IN_LIST ARG_LABELS)
    set(processors 2)
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  add_custom_command(
    TARGET ${name} POST_BUILD BYPRODUCTS "${list_file}"
    COMMAND "${CMAKE_COMMAND}" "-DTEST_EXECUTABLE=$<TARGET_FILE:${name}>"
            "-DTEST_EXECUTOR=${ARG_LAUNCHER}" "-DCTEST_FILE=${list_file}"
            "-DTEST_LABELS=${ARG_LABELS}" "-DTEST_ENVIRONMENT=QS_TEST=1"
            "-DTEST_PROCESSORS=${processors}" "-DTEST_BATCH=$<IF:$<BOOL:${QS_CTEST_BATCH}>,8,1>"
            "-DTEST_SECONDS=${PROJECT_SOURCE_DIR}/cmake/test-seconds.txt"
            "-DTEST_SECONDS_COLUMN=$<IF:$<BOOL:${QS_SANITIZE}>,2,1>"
            -P "${PROJECT_SOURCE_DIR}/cmake/QsTestSuites.cmake"
    VERBATIM)
  file(WRITE "${include_file}"
       "if(EXISTS \"${list_file}\")\n"
       "  include(\"${list_file}\")\n"
       "else()\n"
       "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# The program NAME is linked at a fixed address (not position independent): it applies none
# of the relocations a position-independent program applies at every start. Under the
# sanitizers these are millions: each checked place's record points at its file's name, and
# qshost's 23 MB of such records were all written at every start (a suite that runs qshost
# forty times had a third fewer page faults without them).
function(qs_fixed_address name)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_link_options(${name} PRIVATE -no-pie)
endfunction()

# qs_needs_at_run(TARGET DEPS...): the programs, plug-ins and modules that TARGET starts or
# loads (DEPS, targets with a file) are built before TARGET is linked, so that building it
# builds them. Its sources compile meanwhile: add_dependencies would hold them back until
# DEPS were done, and the plug-in is the build's last large link.
function(qs_needs_at_run name)
  foreach(dep ${ARGN})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${dep}>)
  endforeach()
endfunction()

# A test executable registered with CTest.
# LABELS: the CTest labels of the program's tests (e.g. "window" for `ctest -L window`).
# LAUNCHER: a command (a list) the program runs under, for listing its tests and running
# them (e.g. scripts/with-display.sh).
function(qs_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS;LAUNCHER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_LAUNCHER)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  qs_sanitizer_options(${name})
  # A test program is started once for each of its suites (see qs_fixed_address).
  qs_fixed_address(${name})
  qs_warnings(${name})
  # The tests' own code (the product's libraries and programs keep the build's optimisation)
  # is not optimised in the optimised builds: the assertions' templates make it slow to
  # compile (a third less at -O1 than at -O2, and a quarter less again at -O0), and the work
  # it does itself is small (at -O0 the ordinary build's tests took 24 s more processor
  # time than at -O1, and compiling them 84 s less).
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
  # Tests find the checkout's fixtures from here, never through __FILE__ (which ccache may
  # make relative).
  target_compile_definitions(${name} PRIVATE QS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(QS_CTEST_PER_TEST AND ARG_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QS_TEST=1" LABELS "${ARG_LABELS}")
  elseif(QS_CTEST_PER_TEST)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QS_TEST=1")
  else()
    qs_register_test_suites(${name} LABELS "${ARG_LABELS}" LAUNCHER ${ARG_LAUNCHER})
  endif()
endfunction()
