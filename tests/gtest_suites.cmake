# Run after a test program is built (cmake -P): lists the program's gtest
# suites that match FILTER and writes one CTest case per suite to TESTS_FILE,
# each running the program with --gtest_filter=<suite>.*. The quick suites of a
# program then start one process per suite, not one per test.
#
# In: CONFIG, a file (tests/CMakeLists.txt writes it) that sets
#   exe, emulator (a list), filter, workdir, timeout, tests_file.
include(${CONFIG})

execute_process(COMMAND ${emulator} ${exe} --gtest_list_tests "--gtest_filter=${filter}"
  WORKING_DIRECTORY ${workdir} TIMEOUT 60
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${tests_file})
  message(FATAL_ERROR "listing the tests of ${exe} failed (${rc}):\n${listing}\n${errors}")
endif()

# "Suite.  # TypeParam = ..." / "  Test  # GetParam() = ...": the comments
# may hold any character, the names only [A-Za-z0-9_/].
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
    set(suite ${CMAKE_MATCH_1})
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)$" AND suite)
    # A suite of disabled tests only has nothing to run.
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
      list(APPEND suites ${suite})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)

set(text "")
foreach(s IN LISTS suites)
  set(cmd "")
  foreach(word IN LISTS emulator ITEMS ${exe} "--gtest_filter=${s}.*")
    string(APPEND cmd " [==[${word}]==]")
  endforeach()
  string(APPEND text "add_test([==[${s}.*]==]${cmd})\n"
    "set_tests_properties([==[${s}.*]==] PROPERTIES TIMEOUT ${timeout} WORKING_DIRECTORY [==[${workdir}]==])\n")
endforeach()
file(WRITE ${tests_file} "${text}")
