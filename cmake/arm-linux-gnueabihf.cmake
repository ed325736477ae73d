# Cross-building for Linux on armhf, a 32-bit processor whose char is
# unsigned, with Debian's g++-arm-linux-gnueabihf; the tests run under
# qemu-arm:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(linux_tripletta arm-linux-gnueabihf)
set(linux_processore arm)
set(linux_qemu arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-qemu.cmake)
