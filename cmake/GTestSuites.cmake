# Registers a test binary with CTest one test suite per process instead of one
# test per process: a sanitized test binary spends about a second starting
# (loading, relocating and registering tens of megabytes of instrumented code),
# far more than most of its tests take, and under qemu-i386 more again; an X
# test binary starts an X server too, and GTK on it.
#
# The suites are listed when CTest starts (as gtest_discover_tests' PRE_TEST
# mode does), again only after the binary has changed. Each becomes the CTest
# test "<Suite>" running --gtest_filter=<Suite>.*
#
# Called as a script (-P) to list one binary:
#   EXE, EMULATOR (list, may be empty), OUT (the file of add_test calls),
#   TARGET, PROPERTIES_FILE (set_tests_properties arguments for every suite).
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${EMULATOR} "${EXE}" --gtest_list_tests
    OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _rc TIMEOUT 300)
  file(READ "${PROPERTIES_FILE}" _properties)
  set(_script "")
  if(NOT _rc EQUAL 0)
    # A binary that cannot list its tests fails as one test, with the reason.
    string(APPEND _script "add_test([=[${TARGET}.Listing]=] ${EMULATOR} [=[${EXE}]=] --gtest_list_tests)\n")
    string(APPEND _script "set_tests_properties([=[${TARGET}.Listing]=] PROPERTIES ${_properties})\n")
  else()
    string(REPLACE "\n" ";" _lines "${_listing}")
    foreach(_line IN LISTS _lines)
      # Suite lines start in the first column and end in "."; typed and
      # parameterized suites carry a "  # TypeParam = ..." comment after it.
      if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(_suite "${CMAKE_MATCH_1}")
        if(_suite MATCHES "^DISABLED_")
          continue()
        endif()
        string(APPEND _script "add_test([=[${_suite}]=] ${EMULATOR} [=[${EXE}]=] [=[--gtest_filter=${_suite}.*]=])\n")
        string(APPEND _script "set_tests_properties([=[${_suite}]=] PROPERTIES ${_properties})\n")
      endif()
    endforeach()
  endif()
  file(WRITE "${OUT}" "${_script}")
  return()
endif()

# vq_add_gtest_suites(<target> LABELS <labels...> TIMEOUT <seconds> [ENVIRONMENT <VAR=value...>])
function(vq_add_gtest_suites target)
  cmake_parse_arguments(S "" "TIMEOUT" "LABELS;ENVIRONMENT" ${ARGN})
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(_out "${_dir}/suites.cmake")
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
  if(NOT EXISTS \"\${_out}\" OR \"\${_exe}\" IS_NEWER_THAN \"\${_out}\" OR [=[${_props}]=] IS_NEWER_THAN \"\${_out}\")
    execute_process(COMMAND [=[${CMAKE_COMMAND}]=] -DEXE=\${_exe} \"-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}\"
      -DOUT=\${_out} -DTARGET=${target} [=[-DPROPERTIES_FILE=${_props}]=]
      -P [=[${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake]=])
  endif()
  include(\"\${_out}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_dir}/include.cmake")
endfunction()
