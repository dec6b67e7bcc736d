# SPDX-License-Identifier: MIT
# Cross-build for AArch64 Linux with Debian's g++-aarch64-linux-gnu, the tests
# run under qemu-aarch64 with the target's C library from its sysroot. There
# `char` and `wchar_t` are unsigned, and the suites show that the module's
# rules hold there too.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The roots a user gives (-DCMAKE_FIND_ROOT_PATH=<an install prefix>) are kept.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu runs the programs with a root of their own (-L), in which the
# loader and the folders it searches by default are the cross C library's.
# With the sysroot itself as the root, what is not under it is looked up on
# the host: where Debian's arm64 libraries are also installed (multiarch,
# of another version), the cross loader would take libc.so.6 from the
# host's /lib/aarch64-linux-gnu, and a loader and a C library of two builds
# hang the first pthread_create.
set(WAVDECODER_QEMU_ROOT ${CMAKE_BINARY_DIR}/qemu-root)
file(MAKE_DIRECTORY ${WAVDECODER_QEMU_ROOT}/lib ${WAVDECODER_QEMU_ROOT}/usr/lib)
function(wavdecoder_qemu_root_link link target)
    if(NOT EXISTS ${WAVDECODER_QEMU_ROOT}/${link})
        file(CREATE_LINK ${target} ${WAVDECODER_QEMU_ROOT}/${link} SYMBOLIC)
    endif()
endfunction()
wavdecoder_qemu_root_link(lib/ld-linux-aarch64.so.1 /usr/aarch64-linux-gnu/lib/ld-linux-aarch64.so.1)
wavdecoder_qemu_root_link(lib/aarch64-linux-gnu /usr/aarch64-linux-gnu/lib)
wavdecoder_qemu_root_link(usr/lib/aarch64-linux-gnu /usr/aarch64-linux-gnu/lib)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${WAVDECODER_QEMU_ROOT})
