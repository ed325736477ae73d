# Cross-building the Windows program on Linux with the MinGW-w64 compilers:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The compilers of the POSIX thread model: the win32 one has no std::mutex,
# which GoogleTest needs for the unit tests built with them.
set(mingw_prefisso x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefisso}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefisso}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefisso}-windres)

# Headers, libraries and packages come from the MinGW tree only, never from
# the Linux system; programs used during the build are the Linux ones.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefisso})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime, libgcc and the threads library linked in, so that the
# .exe needs nothing but the DLLs every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test programs built here run under Wine, where it is installed.
find_program(MINGW_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(MINGW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MINGW_WINE})
endif()
