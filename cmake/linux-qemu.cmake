# Cross-building for Linux on another processor with Debian's cross
# compilers (g++-TRIPLET), and running what is built under qemu-user
# (Debian: qemu-user-static). Included by a toolchain file that sets
# linux_tripletta, the target's GNU triplet, linux_processore, CMake's name
# for its processor, and linux_qemu, qemu's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${linux_processore})
set(CMAKE_CXX_COMPILER ${linux_tripletta}-g++)

# Debian keeps the target's C library and headers under /usr/TRIPLET:
# headers, libraries and packages from there only, never the build
# machine's; programs used during the build are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${linux_tripletta})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs run under qemu, -L telling it where the target's
# dynamic loader and libraries are. The programs those start in turn are
# run by the kernel through binfmt_misc, where qemu is told the same by
# QEMU_LD_PREFIX in their environment: -E puts it in the test program's,
# which hands it on.
set(QEMU_LD_PREFIX /usr/${linux_tripletta})
find_program(LINUX_QEMU NAMES qemu-${linux_qemu}-static qemu-${linux_qemu} NO_CMAKE_FIND_ROOT_PATH)
if(LINUX_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LINUX_QEMU} -L ${QEMU_LD_PREFIX} -E QEMU_LD_PREFIX=${QEMU_LD_PREFIX})
endif()
