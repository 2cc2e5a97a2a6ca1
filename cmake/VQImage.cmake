# Building application images from C and i386 assembler sources, and tests that
# run the host on them. Images exist in the i386 configuration only.
set(VQ_IMAGEKIT_DIR ${PROJECT_SOURCE_DIR}/tools/imagekit)
# Compiled code keeps the stack only 4-byte aligned and its frame pointers.
set(VQ_IMAGE_CFLAGS -m32 -O1 -ffreestanding -fno-pic -fno-pie -fno-omit-frame-pointer
    -fno-stack-protector -fno-builtin -fno-jump-tables -fno-asynchronous-unwind-tables
    -mpreferred-stack-boundary=2 -Wall -I${VQ_IMAGEKIT_DIR}/include)

# vq_add_image(<name> SOURCES <files...> [MANIFEST <file>] [INCLUDES <dirs...>] [DEFINES <names...>] [PARTS]
#              [HOST <target>] [DEPENDS <files or targets the manifest names...>])
# Makes <name>.vq (the section), the host copy <name> that carries it (a copy of
# vqhost, or of the HOST target), and with PARTS the six part files in the folder <name>.parts.
function(vq_add_image name)
  cmake_parse_arguments(I "PARTS" "MANIFEST;HOST" "SOURCES;INCLUDES;DEFINES;DEPENDS" ${ARGN})
  if(NOT I_HOST)
    set(I_HOST vqhost)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir)
  set(objects)
  set(includes)
  foreach(inc ${I_INCLUDES})
    list(APPEND includes -I${inc})
  endforeach()
  foreach(def ${I_DEFINES})
    list(APPEND includes -D${def})
  endforeach()
  foreach(src ${I_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE)
    get_filename_component(base ${src} NAME)
    set(obj ${dir}/${base}.o)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_C_COMPILER} ${VQ_IMAGE_CFLAGS} ${includes} -MD -MF ${obj}.d -c ${abs} -o ${obj}
      DEPENDS ${abs} ${VQ_IMAGEKIT_DIR}/include/vqimage.h
      DEPFILE ${obj}.d
      COMMENT "Compiling image source ${base}" VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(elf ${dir}/${name}.elf)
  add_custom_command(OUTPUT ${elf}
    COMMAND ${CMAKE_LINKER} -m elf_i386 -T ${VQ_IMAGEKIT_DIR}/image.ld --emit-relocs
            --unresolved-symbols=ignore-all -o ${elf} ${objects}
    DEPENDS ${objects} ${VQ_IMAGEKIT_DIR}/image.ld
    COMMENT "Linking image ${name}" VERBATIM)
  set(manifest_args)
  set(manifest_deps)
  if(I_MANIFEST)
    get_filename_component(m ${I_MANIFEST} ABSOLUTE)
    set(manifest_args --manifest ${m})
    set(manifest_deps ${m} ${I_DEPENDS})
  endif()
  set(section ${CMAKE_CURRENT_BINARY_DIR}/${name}.vq)
  set(outputs ${section})
  set(parts_args)
  if(I_PARTS)
    set(parts_args --parts ${CMAKE_CURRENT_BINARY_DIR}/${name}.parts)
    list(APPEND outputs ${CMAKE_CURRENT_BINARY_DIR}/${name}.parts/code.dat)
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${name}.parts
    COMMAND ${VQ_RUN} $<TARGET_FILE:vqimage> --elf ${elf} ${manifest_args} --section ${section} ${parts_args}
    DEPENDS vqimage ${elf} ${manifest_deps}
    COMMENT "Making image ${name}" VERBATIM)
  # The application's copy of the host goes without the linker's symbol table
  # (17,000 names, 1 MB): nothing in the process reads it, and the emulator
  # that runs i386 code on kernels that cannot reads and sorts the whole table
  # at every start. The host itself keeps it for the entry-point check; the copy
  # keeps the line tables and the functions' names in its debug sections.
  set(host ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${host}
    COMMAND ${CMAKE_OBJCOPY} --strip-all --keep-section=.debug_* --add-section .vq=${section}
            $<TARGET_FILE:${I_HOST}> ${host}
    DEPENDS ${I_HOST} ${section}
    COMMENT "Embedding image ${name}" VERBATIM)
  add_custom_target(${name}_image ALL DEPENDS ${host} ${outputs})
endfunction()

# Prefix of a test command that runs it on an X server of its own:
#   ${VQ_XVFB_RUN} <WIDTHxHEIGHTxDEPTH> <command...>
set(VQ_XVFB_RUN bash ${PROJECT_SOURCE_DIR}/tests/support/on_xvfb.sh)

# vq_add_image_test(<test> PROGRAM <path> [ARGS <args...>] [EXPECT_OUTPUT <file>]
#                   [EXPECT_STATUS <n>] [EXPECT_STDERR <regex>] [WORKING_DIRECTORY <dir>] [X11])
# Runs the program (through the emulator, under Xvfb with X11) and compares its
# standard output with the file and its exit status with n (default 0).
function(vq_add_image_test test)
  cmake_parse_arguments(T "X11" "PROGRAM;EXPECT_OUTPUT;EXPECT_STATUS;EXPECT_STDERR;WORKING_DIRECTORY" "ARGS" ${ARGN})
  if(NOT DEFINED T_EXPECT_STATUS)
    set(T_EXPECT_STATUS 0)
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(T_EXPECT_OUTPUT)
    get_filename_component(T_EXPECT_OUTPUT ${T_EXPECT_OUTPUT} ABSOLUTE)
  endif()
  string(REPLACE ";" "\\;" args "${T_ARGS}")
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=${T_PROGRAM}" "-DEMULATOR=${VQ_RUN}" "-DARGS=${args}"
            "-DEXPECT_OUTPUT=${T_EXPECT_OUTPUT}" "-DEXPECT_STATUS=${T_EXPECT_STATUS}"
            "-DEXPECT_STDERR=${T_EXPECT_STDERR}" "-DX11=${T_X11}"
            -P ${PROJECT_SOURCE_DIR}/cmake/RunImageTest.cmake
    WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  set_tests_properties(${test} PROPERTIES LABELS "image" TIMEOUT 300)
endfunction()
