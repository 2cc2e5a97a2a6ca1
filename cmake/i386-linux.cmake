# Toolchain for the product: i386 code from the multilib compilers.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# Frame pointers stay: the exception machinery walks them. Compiled code keeps
# the stack only 4-byte aligned, so every host function realigns its own frame.
set(_vq_flags "-m32 -msse2 -mfpmath=sse -mstackrealign -fno-omit-frame-pointer -fno-pie")
set(CMAKE_C_FLAGS_INIT "${_vq_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_vq_flags}")
set(CMAKE_ASM_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -no-pie")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")

set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
