# Cross-build for AArch64 Linux with Debian's g++-aarch64-linux-gnu, the tests
# run under qemu-aarch64 with the target's C library from its sysroot. There
# `char` and `wchar_t` are unsigned, and the suites show that the module's
# rules hold there too.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(WAVDECODER_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static REQUIRED)
# qemu-aarch64 with the sysroot's loader and C library (see the script).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/qemu-aarch64.sh ${WAVDECODER_QEMU_AARCH64})
