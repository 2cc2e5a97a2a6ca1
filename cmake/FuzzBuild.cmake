# The fuzz targets (fuzz/) need clang's libFuzzer and libraries built by the same
# compiler with its coverage instrumentation. Built with clang (scripts/build.sh
# does so), the native configuration builds them itself: its libraries carry the
# fuzzer instrumentation, which the sanitizer run time of the test binaries takes
# without libFuzzer, and the fuzz targets link them, so nothing compiles twice.
# A native configuration built with another compiler builds them in a clang
# sub-build, <build>/fuzz. Either way the targets are <build>/fuzz/fuzz/<name>_fuzzer
# and each runs briefly as a test; scripts/fuzz.sh runs them for longer.
include(${PROJECT_SOURCE_DIR}/cmake/FuzzTargets.cmake)
set(VQ_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The libraries whose readers the targets fuzz (those a clang sub-build builds
  # too); the targets compile the few files they read of the others themselves.
  # The coverage instrumentation took a tenth to a third of a unit's compile.
  foreach(_lib runtime files sockets database plugins)
    target_compile_options(vq${_lib} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  add_subdirectory(${PROJECT_SOURCE_DIR}/fuzz ${VQ_FUZZ_DIR}/fuzz)
  foreach(name ${VQ_FUZZ_TARGETS})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer-no-link)
    if(VQ_TEST_LINK_WITH_LLD)
      target_link_options(${name}_fuzzer PRIVATE -fuse-ld=lld)
    endif()
  endforeach()
else()
  include(ExternalProject)
  find_program(VQ_CLANG clang)
  find_program(VQ_CLANGXX clang++)
  if(NOT VQ_CLANG OR NOT VQ_CLANGXX)
    message(FATAL_ERROR "the fuzz targets need clang and clang++ (scripts/setup.sh installs them)")
  endif()
  set(VQ_FUZZ_JOBS $ENV{VQ_JOBS})
  if(NOT VQ_FUZZ_JOBS)
    cmake_host_system_information(RESULT VQ_FUZZ_JOBS QUERY NUMBER_OF_LOGICAL_CORES)
  endif()
  ExternalProject_Add(fuzz_targets
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${VQ_FUZZ_DIR}
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS -DVQ_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
               -DCMAKE_C_COMPILER=${VQ_CLANG} -DCMAKE_CXX_COMPILER=${VQ_CLANGXX}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${VQ_FUZZ_DIR} -j ${VQ_FUZZ_JOBS}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)
endif()

# A short smoke run of each target: its seed corpus, then a counted number of
# inputs mutated from a fixed seed, so that each run does the same work
# whatever the machine's load (a run of so many seconds did more or less work
# with the load, and cost the test command five seconds of processor time per
# target); a crash it finds comes back on the next run. The time given is only
# a guard. scripts/fuzz.sh runs a target for as long as asked.
foreach(name ${VQ_FUZZ_TARGETS})
  add_test(NAME fuzz.${name}_smoke
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz.sh 100 -runs=1000 -seed=1
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(fuzz.${name}_smoke PROPERTIES
    ENVIRONMENT "VQ_FUZZ_TARGET=${name};VQ_FUZZER=${VQ_FUZZ_DIR}/fuzz/${name}_fuzzer;VQ_FUZZ_KEEP=0"
    LABELS fuzz TIMEOUT 120)
endforeach()
