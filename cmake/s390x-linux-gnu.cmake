# Cross-building for Linux on s390x, a big-endian 64-bit processor, with
# Debian's g++-s390x-linux-gnu; the tests run under qemu-s390x:
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
set(linux_tripletta s390x-linux-gnu)
set(linux_processore s390x)
set(linux_qemu s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
