# Cross-building the 32-bit Windows programs on Debian with mingw-w64
# (packages g++-mingw-w64-i686-win32 and binutils-mingw-w64-i686):
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# FRACTIONS_WIN32_PREFIX names a folder with Windows builds of the libraries
# (libjpeg, GoogleTest); tools/build-win32.sh makes it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
# Windows XP SP3 is the oldest system the programs run on.
set(CMAKE_SYSTEM_VERSION 5.1)

set(triple i686-w64-mingw32)
# The win32 thread model: no winpthread DLL to ship beside the programs.
set(CMAKE_C_COMPILER ${triple}-gcc-win32)
set(CMAKE_CXX_COMPILER ${triple}-g++-win32)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${FRACTIONS_WIN32_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Under Wine the whole image of a program is read into its own memory, so
# every kilobyte of it counts. C code (libjpeg) goes without unwind tables,
# which nothing needs (libjpeg's errors end in a longjmp) and which would keep
# every one of its functions; each function and datum is in a section of its
# own, so that the linker (--gc-sections, in the win32 back end's build)
# drops what the programs never call (libjpeg's compressor's SIMD code and
# tables: 140 KB). C++ keeps its unwind tables, and with them all its code.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0501 -DWINVER=0x0501 -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0501 -DWINVER=0x0501")
# Nothing beside the exe: the C++ run time and libgcc are linked in, and the
# programs run with the GUI subsystem, marked for XP SP3 (5.01) and later.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s -Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,1 -Wl,--major-os-version,5 -Wl,--minor-os-version,1")
