# Registers a GoogleTest program's tests with CTest, one CTest test for each test suite (the
# short ones a few to a test, see below).
#
# Run after each link of the program (cmake -P). It lists the program's tests and writes
# CTEST_FILE, which CTest reads before it runs: an add_test() for each suite, running the
# program with --gtest_filter=SUITE.*. The suite's tests then share one process; started once
# for each test, the programs spent more time starting (and, under the sanitizers, registering
# their globals and scanning for leaks at exit) than in most of their tests.
#
# Variables: TEST_EXECUTABLE, TEST_EXECUTOR (a list, may be empty), CTEST_FILE, TEST_LABELS,
# TEST_ENVIRONMENT, TEST_PREFIX (prefixed to each suite's name, e.g. for the fuzz targets),
# TEST_PROCESSORS (the CTest slots each suite takes; empty: one), TEST_BATCH (how many short
# suites share a test at most; 1 or empty: none do), TEST_SECONDS (a file of suites' measured
# times, see below) and TEST_SECONDS_COLUMN (the field to read: 1 for the ordinary build, 2
# under the sanitizers).

cmake_minimum_required(VERSION 3.20)

execute_process(
  COMMAND ${TEST_EXECUTOR} "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)
if(NOT status EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${status}):\n"
                      "${listing}\n${errors}")
endif()

# The listing: "Suite." on its own line (a typed suite adds "  # TypeParam = ..."), then one
# indented line for each test of the suite.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(current "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(current "${CMAKE_MATCH_1}")
    list(APPEND suites "${current}")
    set(count_${current} 0)
  elseif(line MATCHES "^  [^ ]" AND NOT current STREQUAL "")
    math(EXPR count_${current} "${count_${current}} + 1")
  endif()
endforeach()

set(launch "")
foreach(part IN LISTS TEST_EXECUTOR ITEMS "${TEST_EXECUTABLE}")
  string(APPEND launch " [==[${part}]==]")
endforeach()

# How long each suite took in a parallel run (cmake/test-seconds.txt: "NAME PLAIN SANITIZED"
# per line). On a fresh clone ctest knows no times yet; starting the longest suites first keeps
# one from running alone at the end. A suite not listed is judged by its number of tests.
set(seconds_lines "")
if(NOT TEST_SECONDS STREQUAL "" AND EXISTS "${TEST_SECONDS}")
  file(STRINGS "${TEST_SECONDS}" seconds_lines REGEX "^[^# ]+ [0-9]+ [0-9]+$")
endif()
foreach(line IN LISTS seconds_lines)
  string(REPLACE " " ";" fields "${line}")
  list(GET fields 0 listed)
  list(GET fields ${TEST_SECONDS_COLUMN} listed_seconds)
  set(seconds_${listed} ${listed_seconds})
endforeach()

# The short suites (those not listed: under 3 s in both builds) run TEST_BATCH to a process.
# Each start of a program costs about a third of a second under the sanitizers (registering
# its globals, scanning for leaks at exit), more than most short suites take; run one to a
# process, the 275 of them made the sanitizer build's tests take a tenth more processor time.
# A batch is named after its program and number ("docmodel_tests[2]"); `ctest -N -V` shows
# its suites, and TEST_BATCH 1 (QS_CTEST_BATCH=OFF) gives every suite its own test again.
# Each test: its name, its --gtest_filter and the number of its tests (its cost when no time
# is listed for it).
set(tests "")
set(short "")
foreach(suite IN LISTS suites)
  set(name "${TEST_PREFIX}${suite}")
  if(TEST_BATCH GREATER 1 AND TEST_PROCESSORS STREQUAL "" AND NOT DEFINED seconds_${name})
    list(APPEND short ${suite})
  else()
    list(APPEND tests "${name}")
    set(filter_${name} "${suite}.*")
    set(cost_${name} ${count_${suite}})
  endif()
endforeach()
get_filename_component(program "${TEST_EXECUTABLE}" NAME)
set(batches 0)
while(NOT short STREQUAL "")
  math(EXPR batches "${batches} + 1")
  set(name "${TEST_PREFIX}${program}[${batches}]")
  list(APPEND tests "${name}")
  set(filters "")
  set(cost_${name} 0)
  foreach(i RANGE 1 ${TEST_BATCH})
    if(short STREQUAL "")
      break()
    endif()
    list(POP_FRONT short suite)
    list(APPEND filters "${suite}.*")
    math(EXPR cost_${name} "${cost_${name}} + ${count_${suite}}")
  endforeach()
  list(JOIN filters ":" filter_${name})
endwhile()

set(out "# Written by QsTestSuites.cmake from ${TEST_EXECUTABLE}; do not edit.\n")
foreach(name IN LISTS tests)
  string(APPEND out "add_test([==[${name}]==]${launch} [==[--gtest_filter=${filter_${name}}]==])\n")
  # The suites with more tests start first, so that a long one does not run alone at the end.
  # A suite that takes several slots starts before all others: once the one-slot suites have
  # started, several slots are seldom free at once, and it would wait for the end of the run.
  set(cost ${cost_${name}})
  if(DEFINED seconds_${name})
    set(cost ${seconds_${name}})
  endif()
  if(NOT TEST_PROCESSORS STREQUAL "")
    math(EXPR cost "${cost} + 100000")
  endif()
  string(APPEND out "set_tests_properties([==[${name}]==] PROPERTIES"
                    " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==] COST ${cost}")
  if(NOT TEST_LABELS STREQUAL "")
    string(APPEND out " LABELS [==[${TEST_LABELS}]==]")
  endif()
  if(NOT TEST_PROCESSORS STREQUAL "")
    string(APPEND out " PROCESSORS ${TEST_PROCESSORS}")
  endif()
  string(APPEND out ")\n")
endforeach()
file(WRITE "${CTEST_FILE}.new" "${out}")
file(RENAME "${CTEST_FILE}.new" "${CTEST_FILE}")
