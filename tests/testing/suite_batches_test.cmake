# Runs cmake/GTestSuites.cmake (SCRIPT) on a stand-in test program that prints
# a listing, with a costs file, and checks which CTest tests it registers: which
# suites share a process and which run alone. WORK is a scratch folder.
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(_exe "${WORK}/program")
file(WRITE "${_exe}" "#!/bin/sh\ncat \"$0.listing\"\nexit $(cat \"$0.rc\")\n")
file(CHMOD "${_exe}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE "${WORK}/properties.txt" "TIMEOUT 900")
set(_failures 0)

# check(<case> <listing> <costs lines> <batch seconds> <expected tests> [<exit status>])
# The listing and costs take "|" for a line end; the expected tests are the
# CTest names in order, separated by spaces, each followed by its filter when
# it is given as "name=filter".
function(check case listing costs seconds expected)
  set(_rc 0)
  if(ARGC GREATER 5)
    set(_rc ${ARGV5})
  endif()
  string(REPLACE "|" "\n" listing "${listing}")
  string(REPLACE "|" "\n" costs "${costs}")
  file(WRITE "${_exe}.listing" "${listing}\n")
  file(WRITE "${_exe}.rc" "${_rc}\n")
  file(WRITE "${WORK}/costs.txt" "${costs}\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DEXE=${_exe} -DEMULATOR= -DOUT=${WORK}/out.cmake -DTARGET=program
    -DPROPERTIES_FILE=${WORK}/properties.txt -DCOSTS_FILE=${WORK}/costs.txt -DBATCH_SECONDS=${seconds}
    -P "${SCRIPT}" RESULT_VARIABLE _result ERROR_VARIABLE _errors)
  set(_got "")
  if(_result EQUAL 0)
    file(STRINGS "${WORK}/out.cmake" _calls REGEX "^add_test")
    foreach(_call IN LISTS _calls)
      string(REGEX MATCH "^add_test\\(\\[=\\[([^]]*)\\]=\\]" _ "${_call}")
      set(_name "${CMAKE_MATCH_1}")
      if(_call MATCHES "--gtest_filter=([^]]*)\\]=\\]")
        set(_name "${_name}=${CMAKE_MATCH_1}")
      endif()
      list(APPEND _got "${_name}")
    endforeach()
  else()
    set(_got "script failed: ${_errors}")
  endif()
  string(REPLACE ";" " " _got "${_got}")
  # An expected name without "=filter" is compared by name only.
  set(_compared "")
  string(REPLACE " " ";" _expected_list "${expected}")
  string(REPLACE " " ";" _got_list "${_got}")
  list(LENGTH _expected_list _n)
  list(LENGTH _got_list _m)
  set(_ok TRUE)
  if(NOT _n EQUAL _m)
    set(_ok FALSE)
  else()
    math(EXPR _last "${_n} - 1")
    foreach(_i RANGE ${_last})
      list(GET _expected_list ${_i} _e)
      list(GET _got_list ${_i} _g)
      if(NOT _e MATCHES "=")
        string(REGEX REPLACE "=.*" "" _g "${_g}")
      endif()
      if(NOT _e STREQUAL _g)
        set(_ok FALSE)
      endif()
    endforeach()
  endif()
  if(NOT _ok)
    message(SEND_ERROR "${case}:\n  expected: ${expected}\n  got:      ${_got}")
  endif()
endfunction()

# Suites named S<from>..S<to> (three digits), as a listing of one test each and
# as a batch name "S..+S..".
function(suites from to listing_var batch_var)
  set(_listing "")
  set(_batch "")
  foreach(_i RANGE ${from} ${to})
    string(LENGTH "${_i}" _digits)
    math(EXPR _pad "3 - ${_digits}")
    string(REPEAT "0" ${_pad} _zeros)
    set(_i "${_zeros}${_i}")
    string(APPEND _listing "S${_i}.|  Case|")
    list(APPEND _batch "S${_i}")
  endforeach()
  string(REPLACE ";" "+" _batch "${_batch}")
  set(${listing_var} "${_listing}" PARENT_SCOPE)
  set(${batch_var} "${_batch}" PARENT_SCOPE)
endfunction()

set(_shapes "Plain.|  A|  B|Prefix/Param.|  Case/0  # GetParam() = 1|Typed/0.  # TypeParam = int|  T|DISABLED_Off.|  A|Last.|  A")
check("unlisted suites count a second each, in the listing's order"
  "${_shapes}" "" 8 "Plain+Prefix/Param+Typed/0+Last=Plain.*:Prefix/Param.*:Typed/0.*:Last.*")
check("a process each at 0 seconds"
  "${_shapes}" "" 0 "Plain=Plain.* Prefix/Param=Prefix/Param.* Typed/0=Typed/0.* Last=Last.*")
check("a suite of half the budget or more runs alone; the others fill processes around it"
  "${_shapes}" "Plain 1 1.0|Prefix/Param 1 4.0|Last 1 3.9" 8 "Plain Prefix/Param Typed/0+Last")
check("costs with no or several decimals"
  "${_shapes}" "Plain 1 5|Typed/0 1 6.25" 8 "Plain Prefix/Param Typed/0 Last")
check("lines of another shape are passed over"
  "${_shapes}" "# note|Plain 4.5|Plain one 4.5|Plain 1 x|Prefix/Param 1 7.5 extra" 8 "Plain+Prefix/Param+Typed/0+Last")
check("a process fills up to the budget and no further"
  "${_shapes}" "Plain 1 3.0|Prefix/Param 1 3.0|Typed/0 1 2.0|Last 1 0.1" 8
  "Plain+Prefix/Param+Typed/0 Last")

suites(1 9 _listing _)
suites(1 8 _ _first)
check("eight unlisted suites fill a process of 8 s, a ninth starts the next"
  "${_listing}" "" 8 "${_first} S009")

# A batch's measured seconds are shared among its suites; shares that are no
# whole tenth still add up: 40 suites of 0.1 s and 40 of 0.11 s overfill a
# process of 8 s, and 200 suites of 0.05 s need two.
suites(1 40 _l1 _b1)
suites(41 80 _l2 _b2)
suites(1 76 _ _first)
suites(77 80 _ _second)
check("shares of a batch's time are not cut to tenths"
  "${_l1}${_l2}" "${_b1} 1 4.0|${_b2} 1 4.4" 8 "${_first} ${_second}")
set(_listing "")
set(_costs "")
foreach(_from 1 41 81 121 161)
  math(EXPR _to "${_from} + 39")
  suites(${_from} ${_to} _l _b)
  string(APPEND _listing "${_l}")
  string(APPEND _costs "${_b} 1 2.0|")
endforeach()
suites(1 160 _ _first)
suites(161 200 _ _second)
check("shares under a tenth do not let every suite share one process"
  "${_listing}" "${_costs}" 8 "${_first} ${_second}")

check("a program that cannot list its tests fails as one test"
  "crashed" "" 8 "program.Listing" 1)
