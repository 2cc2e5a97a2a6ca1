# Helpers to declare unit tests and benchmarks.
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/GTestSuites.cmake)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# A test target's files compile together, up to VQ_TEST_UNITY_FILES to a unit,
# whatever their folders (in the order the target lists them, so folder
# neighbours share a unit): most of a test file's compile time goes to the gtest
# and library headers it shares with the others, which a unit parses once, and
# most test folders hold one to three files. So every name a test file defines at
# file scope, static or in an anonymous namespace included, must differ from
# every other test file's of its target (put them in a namespace named after the
# file). The files listed in VQ_TEST_UNITY_APART (paths under tests/, set in
# tests/CMakeLists.txt) and those with SKIP_UNITY_BUILD_INCLUSION compile on
# their own; those under a folder of VQ_TEST_UNITY_OWN_FOLDERS (set there too)
# share units only with each other. Configuring with -DVQ_TEST_UNITY_FILES=1000
# compiles each target as one unit, which shows every clash a later file could
# bring into a unit at once.
set(VQ_TEST_UNITY_FILES 16 CACHE STRING "Test files of one target compiled as one unit (1: no unity builds)")

function(_vq_test_unity target sources)
  if(VQ_TEST_UNITY_FILES LESS 2)
    return()
  endif()
  foreach(src ${sources})
    get_filename_component(abs ${src} ABSOLUTE)
    if(NOT abs MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(skip ${abs} SKIP_UNITY_BUILD_INCLUSION)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${abs})
    if(skip OR rel IN_LIST VQ_TEST_UNITY_APART)
      continue()
    endif()
    # A file that sets a macro before its first include compiles on its own (as
    # it does without the precompiled headers, below).
    get_source_file_property(skip ${abs} SKIP_PRECOMPILE_HEADERS)
    if(skip)
      continue()
    endif()
    # Xlib's Window and Drawable are not the windows' and graphics' classes:
    # the files that include Xlib share units only with each other.
    file(STRINGS ${abs} _xlib REGEX "#include [<\"](X11/|gdk/gdkx\\.h|support/(SpareKeys|NetWmState)\\.h)")
    if(_xlib)
      set(key ${target}_xlib)
    else()
      set(key ${target})
    endif()
    # The i386-only tests execute or inspect the product's code, some of them
    # code of their own compiled as the product is: their units are their own,
    # named so that the i386 configuration compiles them with its g++ (below).
    if(rel MATCHES "_i386_test\\.cpp$")
      set(key ${key}_i386)
    endif()
    foreach(_folder ${VQ_TEST_UNITY_OWN_FOLDERS})
      if(rel MATCHES "^${_folder}/")
        string(MAKE_C_IDENTIFIER "${key}_${_folder}" key)
      endif()
    endforeach()
    if(NOT DEFINED _n_${key})
      set(_n_${key} 0)
    endif()
    math(EXPR chunk "${_n_${key}} / ${VQ_TEST_UNITY_FILES}")
    math(EXPR _n_${key} "${_n_${key}} + 1")
    set_source_files_properties(${abs} PROPERTIES UNITY_GROUP ${key}_${chunk})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# The i386 configuration compiles its test programs' units with clang++ (-m32,
# the same libstdc++ headers and C++ ABI as the libraries g++ compiles): most of
# the configuration's compile time goes to the test units, gtest's macros
# expanded at -O0, which clang compiles in about two thirds of g++'s time. The
# libraries under test, the product, stay g++'s, and so do the i386-only tests
# (*_i386_test.cpp, and the unity units of them, whose names hold "_i386_"):
# they execute or inspect the product's code, and some check code of their own
# compiled as the product is. -DVQ_TEST_UNITS_WITH_CLANG=OFF compiles every
# test unit with g++.
option(VQ_TEST_UNITS_WITH_CLANG "i386: compile the test programs' units with clang++" ON)
set(_vq_test_launcher)
if(VQ_I386 AND VQ_TEST_UNITS_WITH_CLANG AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  find_program(VQ_TEST_CLANGXX clang++)
  if(VQ_TEST_CLANGXX)
    if(CCACHE_PROGRAM)
      set(_ccache ${CCACHE_PROGRAM})
    else()
      set(_ccache -)
    endif()
    set(_vq_test_launcher ${PROJECT_SOURCE_DIR}/cmake/clang-test-units.sh ${_ccache} ${VQ_TEST_CLANGXX})
  endif()
endif()

# The test programs (and the fuzz targets) link with lld where the compiler can
# use it: a test program's link took about a third of the time of the system
# linker's (0.4 s of processor time instead of 1.2 s for a sanitized one, 0.2 s
# instead of 0.5 s for an i386 one), from the same objects and libraries. The
# product's programs keep the system linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VQ_TEST_LINK_WITH_LLD)

# The test programs' units start from one precompiled header per configuration:
# gtest's and the standard library's headers, which every unit includes and
# which took a second or more of each unit's compile (parsed, and gtest's
# templates instantiated, once per unit). It holds nothing else: the units that
# include Xlib or GTK and those that do not share it. A test file that sets a
# macro before its first include (the calendar tests' 64-bit time_t) compiles on
# its own without it, as the macro must come before any system header. With a
# compiler cache the units come from the cache instead, which a precompiled
# header (built in each build folder, its paths inside it) would keep them from,
# so the header is used by default only where no cache is (CCACHE_DISABLE set
# when configuring, or no ccache); the units compile the same either way.
set(VQ_TEST_PCH_HEADERS
  <gtest/gtest.h> <algorithm> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <fstream> <functional> <map> <memory> <random> <set> <sstream> <string> <thread> <vector>)
string(TOLOWER "$ENV{CCACHE_DISABLE}" _ccache_disable)
if(CCACHE_PROGRAM AND _ccache_disable MATCHES "^(|0|false|disable|no)$")
  set(_vq_test_pch_default OFF)
else()
  set(_vq_test_pch_default ON)
endif()
option(VQ_TEST_PCH "Compile the test programs' units with a precompiled header" ${_vq_test_pch_default})

function(_vq_test_pch target sources)
  if(NOT VQ_TEST_PCH)
    return()
  endif()
  foreach(src ${sources})
    get_filename_component(abs ${src} ABSOLUTE)
    if(abs MATCHES "\\.cpp$")
      file(STRINGS ${abs} _directives REGEX "^#(include|define)" LIMIT_COUNT 1)
      if(_directives MATCHES "^#define")
        set_source_files_properties(${abs} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
  endforeach()
  # One target makes the header, with the test programs' flags; every test
  # program reuses it.
  if(NOT TARGET vq_test_pch)
    set(_anchor ${PROJECT_BINARY_DIR}/vq_test_pch.cpp)
    file(CONFIGURE OUTPUT ${_anchor} CONTENT "")
    add_library(vq_test_pch OBJECT ${_anchor})
    target_link_libraries(vq_test_pch PRIVATE vq_testsupport GTest::gtest)
    target_compile_options(vq_test_pch PRIVATE -O0 -g0)
    target_precompile_headers(vq_test_pch PRIVATE ${VQ_TEST_PCH_HEADERS})
    if(_vq_test_launcher)
      set_target_properties(vq_test_pch PROPERTIES CXX_COMPILER_LAUNCHER "${_vq_test_launcher}")
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM vq_test_pch)
endfunction()

# vq_add_gtest(<target> SOURCES <files...> LIBS <libs...> [X11 | DESKTOP] [ENVIRONMENT <VAR=value...>])
# X11: the test binary starts its own Xvfb server when no display is set; the
# tests of a suite share that server.
# DESKTOP: as X11, for tests that also start a window manager and drive windows
# through it with synthetic input. Their events come late on a loaded machine,
# so each takes one of the "desktops" slots, which scripts/test.sh sizes to the
# cores (ctest RESOURCE_GROUPS); the other tests run beside them.
function(vq_add_gtest target)
  cmake_parse_arguments(T "X11;DESKTOP" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(T_DESKTOP)
    set(T_X11 ON)
  endif()
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} vq_testsupport GTest::gtest GTest::gmock)
  _vq_test_pch(${target} "${T_SOURCES}")
  _vq_test_unity(${target} "${T_SOURCES}")
  # Test code is compiled without optimisation in both configurations: it
  # drives the code under test rather than being it, the sanitizers need no
  # optimisation to find their faults, and it compiles in a third of the time
  # (at -O1 a sanitized unit took four times as long as at -O0). The libraries
  # under test keep their flags, line tables included. Test code has no debug
  # information (-g0): its line tables alone took a sixth of a native unit's
  # compile and a tenth of an i386 one's, and nothing needs them. A failed
  # assertion reports its file and line itself, UBSan's reports carry their
  # source locations in the code, and a sanitizer's stack trace still names each
  # test function (from the symbol table) and gives the lines of the libraries'
  # frames.
  target_compile_options(${target} PRIVATE -O0 -g0)
  if(VQ_TEST_LINK_WITH_LLD)
    target_link_options(${target} PRIVATE -fuse-ld=lld)
  endif()
  if(_vq_test_launcher)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${_vq_test_launcher}")
  endif()
  if(T_X11)
    target_link_libraries(${target} PRIVATE vq_testmain_x11)
    set(_labels "x11")
  else()
    target_link_libraries(${target} PRIVATE vq_testmain)
    set(_labels "unit")
  endif()
  set(_properties LABELS "${_labels}" TIMEOUT 300)
  if(T_DESKTOP)
    # The desktop tests run at most a slot's worth at a time and mostly wait, so
    # they start first (CTest runs higher costs first until it has measured
    # times): left to the end, they would run alone, a slot's worth at a time.
    list(APPEND _properties RESOURCE_GROUPS desktops:1 COST 1000)
  endif()
  if(T_ENVIRONMENT)
    list(APPEND _properties ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if(T_DESKTOP)
    # A desktop test drives a window manager of its own: one process, one X
    # server and one window manager per test.
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES ${_properties})
  else()
    # A suite's tests share one process, short suites a few to a process (see
    # GTestSuites.cmake), and an X process the one X server its test main
    # starts: starting a server (and GTK on it) costs seconds, several times
    # what most X tests take. The timeout covers all of the process's tests.
    vq_add_gtest_suites(${target} LABELS ${_labels} TIMEOUT 900 ENVIRONMENT ${T_ENVIRONMENT})
  endif()
endfunction()

# vq_add_benchmark(<target> SOURCES <files...> LIBS <libs...>)
# Benchmarks are built with the project and run by scripts/bench.sh; they never fail a build.
# A test checks, without running them, that every pair the program declares
# names benchmarks it has.
function(vq_add_benchmark target)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS} vq_benchmain benchmark::benchmark)
  add_test(NAME bench_pairs.${target} COMMAND ${target} --vq_check_pairs)
  set_tests_properties(bench_pairs.${target} PROPERTIES TIMEOUT 120)
  set_property(GLOBAL APPEND PROPERTY VQ_BENCHMARKS ${target})
endfunction()
