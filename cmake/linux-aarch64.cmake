# SPDX-License-Identifier: MIT
# Cross-build for AArch64 Linux with Debian's g++-aarch64-linux-gnu, the tests
# run under qemu-aarch64 with the target's C library from its sysroot. There
# `char` and `wchar_t` are unsigned, and the suites show that the module's
# rules hold there too.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(WAVDECODER_TRIPLET aarch64-linux-gnu)
set(WAVDECODER_QEMU qemu-aarch64)
set(WAVDECODER_LOADER ld-linux-aarch64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
