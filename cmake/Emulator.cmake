# Runs i386 programs through qemu-i386 when this kernel cannot execute them.
# Sets VQ_RUN (a list to prefix a command with; empty when native execution works).
# VQ_I386_EMULATE runs them through it even where the kernel could: the tests'
# costs (tests/test-costs.txt) are those of the machines where it cannot.
option(VQ_I386_EMULATE "Run i386 programs under qemu-i386 even where this kernel runs them" OFF)
set(VQ_RUN "")
if(VQ_I386)
  set(_probe_src "${CMAKE_BINARY_DIR}/emulator-probe.c")
  set(_probe_bin "${CMAKE_BINARY_DIR}/emulator-probe")
  file(WRITE "${_probe_src}" "int main(void) { return 0; }\n")
  execute_process(COMMAND ${CMAKE_C_COMPILER} -m32 "${_probe_src}" -o "${_probe_bin}"
                  RESULT_VARIABLE _cc_rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT _cc_rc EQUAL 0)
    message(FATAL_ERROR "cannot build i386 programs: install g++-multilib")
  endif()
  execute_process(COMMAND "${_probe_bin}" RESULT_VARIABLE _run_rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT _run_rc EQUAL 0 OR VQ_I386_EMULATE)
    find_program(VQ_QEMU_I386 qemu-i386 REQUIRED)
    set(VQ_RUN "${VQ_QEMU_I386}")
    message(STATUS "i386 programs run under ${VQ_QEMU_I386}")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VQ_RUN}")
endif()

# build/<config>/run: runs a program of this configuration (through the emulator when needed).
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/run" CONTENT "#!/bin/sh\nexec ${VQ_RUN} \"$@\"\n" @ONLY)
file(CHMOD "${CMAKE_BINARY_DIR}/run" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
