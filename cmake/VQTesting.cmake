# Helpers to declare unit tests and benchmarks.
include(GoogleTest)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# vq_add_gtest(<target> SOURCES <files...> LIBS <libs...> [X11] [ENVIRONMENT <VAR=value...>])
# X11: the test binary starts its own Xvfb server when no display is set.
function(vq_add_gtest target)
  cmake_parse_arguments(T "X11" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} vq_testsupport GTest::gtest GTest::gmock)
  # The native tests run under the sanitizers, which need no optimisation to
  # find their faults; the libraries under test keep their flags.
  if(VQ_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(T_X11)
    target_link_libraries(${target} PRIVATE vq_testmain_x11)
    set(_labels "x11")
  else()
    target_link_libraries(${target} PRIVATE vq_testmain)
    set(_labels "unit")
  endif()
  set(_properties LABELS "${_labels}" TIMEOUT 300)
  if(T_ENVIRONMENT)
    list(APPEND _properties ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${_properties})
endfunction()

# vq_add_benchmark(<target> SOURCES <files...> LIBS <libs...>)
# Benchmarks are built with the project and run by scripts/bench.sh; they never fail a build.
function(vq_add_benchmark target)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS} vq_benchmain benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY VQ_BENCHMARKS ${target})
endfunction()
