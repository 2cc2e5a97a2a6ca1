# Registers a test binary with CTest a few test suites per process instead of
# one test per process: a sanitized test binary spends a fifth of a second of
# processor time starting and ending (loading, relocating and registering tens
# of megabytes of instrumented code, then the leak check), more than most of its
# suites take, and under qemu-i386 more again; an X test binary starts an X
# server too, and GTK on it, about half a second more.
#
# The suites are listed when CTest starts (as gtest_discover_tests' PRE_TEST
# mode does), again only after the binary or the costs file has changed. A suite
# that took at least half of VQ_SUITE_BATCH_SECONDS on two cores (by
# tests/test-costs.txt) becomes the CTest test "<Suite>" running
# --gtest_filter=<Suite>.*, alone in its process, so that CTest starts the long
# ones first and spreads them over the cores. The shorter ones share a process,
# in the binary's order, up to VQ_SUITE_BATCH_SECONDS together, as the test
# "<Suite1>+<Suite2>+..." (so `ctest -R <Suite>` still finds each). So a suite's
# tests may not rely on running first in their process: each sets up what it
# needs and leaves nothing behind.
#
# Called as a script (-P) to list one binary:
#   EXE, EMULATOR (list, may be empty), OUT (the file of add_test calls),
#   TARGET, PROPERTIES_FILE (set_tests_properties arguments for every suite),
#   COSTS_FILE (tests/test-costs.txt), BATCH_SECONDS.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.16)
  execute_process(COMMAND ${EMULATOR} "${EXE}" --gtest_list_tests
    OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _rc TIMEOUT 300)
  file(READ "${PROPERTIES_FILE}" _properties)
  set(_script "")
  if(NOT _rc EQUAL 0)
    # A binary that cannot list its tests fails as one test, with the reason.
    string(APPEND _script "add_test([=[${TARGET}.Listing]=] ${EMULATOR} [=[${EXE}]=] --gtest_list_tests)\n")
    string(APPEND _script "set_tests_properties([=[${TARGET}.Listing]=] PROPERTIES ${_properties})\n")
  else()
    # Each suite's seconds on two cores from the costs file, in milliseconds (a
    # process of several suites, "A+B+C", gives each an equal share, rounded
    # up: a batch of many short suites must not make them free); a suite the
    # file does not list took under 2 s.
    if(EXISTS "${COSTS_FILE}")
      file(STRINGS "${COSTS_FILE}" _cost_lines)
      foreach(_line IN LISTS _cost_lines)
        if(_line MATCHES "^([^ ]+) [0-9]+ ([0-9]+)(\\.([0-9]*))?$")
          set(_members "${CMAKE_MATCH_1}")
          set(_whole "${CMAKE_MATCH_2}")
          string(SUBSTRING "${CMAKE_MATCH_4}000" 0 3 _fraction)
          string(REGEX REPLACE "^0+(.)" "\\1" _fraction "${_fraction}")
          math(EXPR _ms "${_whole} * 1000 + ${_fraction}")
          string(REPLACE "+" ";" _members "${_members}")
          list(LENGTH _members _n)
          math(EXPR _ms "(${_ms} + ${_n} - 1) / ${_n}")
          foreach(_member IN LISTS _members)
            string(MAKE_C_IDENTIFIER "${_member}" _key)
            set(_cost_${_key} ${_ms})
          endforeach()
        endif()
      endforeach()
    endif()
    # Adds the test of the suites in _batch (one or more), running them in one process.
    macro(_vq_flush_batch)
      if(_batch)
        string(REPLACE ";" "+" _name "${_batch}")
        list(TRANSFORM _batch APPEND ".*" OUTPUT_VARIABLE _filters)
        string(REPLACE ";" ":" _filter "${_filters}")
        string(APPEND _script "add_test([=[${_name}]=] ${EMULATOR} [=[${EXE}]=] [=[--gtest_filter=${_filter}]=])\n")
        string(APPEND _script "set_tests_properties([=[${_name}]=] PROPERTIES ${_properties})\n")
      endif()
      set(_batch "")
      set(_batch_ms 0)
    endmacro()
    # A process of several suites takes up to BATCH_SECONDS; a suite of half
    # that or more has its own.
    math(EXPR _budget "${BATCH_SECONDS} * 1000")
    math(EXPR _half "${_budget} / 2")
    set(_batch "")
    set(_batch_ms 0)
    string(REPLACE "\n" ";" _lines "${_listing}")
    foreach(_line IN LISTS _lines)
      # Suite lines start in the first column and end in "."; typed and
      # parameterized suites carry a "  # TypeParam = ..." comment after it.
      if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(_suite "${CMAKE_MATCH_1}")
        if(_suite MATCHES "^DISABLED_")
          continue()
        endif()
        string(MAKE_C_IDENTIFIER "${_suite}" _key)
        set(_ms 1000)
        if(DEFINED _cost_${_key})
          set(_ms ${_cost_${_key}})
        endif()
        math(EXPR _sum "${_batch_ms} + ${_ms}")
        if(NOT _ms LESS _half OR _sum GREATER _budget)
          _vq_flush_batch()
        endif()
        list(APPEND _batch "${_suite}")
        math(EXPR _batch_ms "${_batch_ms} + ${_ms}")
        if(NOT _ms LESS _half)
          _vq_flush_batch()
        endif()
      endif()
    endforeach()
    _vq_flush_batch()
  endif()
  file(WRITE "${OUT}" "${_script}")
  return()
endif()

set(VQ_SUITE_BATCH_SECONDS 8 CACHE STRING "Seconds (on two cores) of test suites that may share a process (0: a process each)")

# vq_add_gtest_suites(<target> LABELS <labels...> TIMEOUT <seconds> [ENVIRONMENT <VAR=value...>])
# The timeout covers all the tests of a process.
function(vq_add_gtest_suites target)
  cmake_parse_arguments(S "" "TIMEOUT" "LABELS;ENVIRONMENT" ${ARGN})
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(_out "${_dir}/suites-${VQ_SUITE_BATCH_SECONDS}.cmake")
  set(_costs "${PROJECT_SOURCE_DIR}/tests/test-costs.txt")
  set(_props "${_dir}/properties.txt")
  # set_tests_properties arguments, each value bracket-quoted (an environment
  # value may hold spaces or "=").
  set(_text "WORKING_DIRECTORY [=[${CMAKE_CURRENT_BINARY_DIR}]=] TIMEOUT ${S_TIMEOUT} LABELS [=[${S_LABELS}]=]")
  if(S_ENVIRONMENT)
    string(APPEND _text " ENVIRONMENT [=[${S_ENVIRONMENT}]=]")
  endif()
  file(CONFIGURE OUTPUT "${_props}" CONTENT "${_text}")
  file(GENERATE OUTPUT "${_dir}/include.cmake" CONTENT
"set(_exe [=[$<TARGET_FILE:${target}>]=])
set(_out [=[${_out}]=])
if(NOT EXISTS \"\${_exe}\")
  add_test([=[${target}_NOT_BUILT]=] [=[${target}_NOT_BUILT]=])
else()
  if(NOT EXISTS \"\${_out}\" OR \"\${_exe}\" IS_NEWER_THAN \"\${_out}\" OR [=[${_props}]=] IS_NEWER_THAN \"\${_out}\"
     OR [=[${_costs}]=] IS_NEWER_THAN \"\${_out}\")
    execute_process(COMMAND [=[${CMAKE_COMMAND}]=] -DEXE=\${_exe} \"-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}\"
      -DOUT=\${_out} -DTARGET=${target} [=[-DPROPERTIES_FILE=${_props}]=]
      [=[-DCOSTS_FILE=${_costs}]=] -DBATCH_SECONDS=${VQ_SUITE_BATCH_SECONDS}
      -P [=[${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake]=])
  endif()
  include(\"\${_out}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_dir}/include.cmake")
endfunction()
