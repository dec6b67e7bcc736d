# SPDX-License-Identifier: MIT
# Cross-build for s390x Linux with Debian's g++-s390x-linux-gnu, the tests
# run under qemu-s390x with the target's C library from its sysroot. The
# machine is big-endian: the suites show that the module reads every number
# of a file as the little-endian bytes the format gives, whatever the
# machine's own order.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(WAVDECODER_TRIPLET s390x-linux-gnu)
set(WAVDECODER_QEMU qemu-s390x)
set(WAVDECODER_LOADER ld64.so.1)
# A zlib for s390x that apt-get cannot install beside the host's (Debian
# 12) is found under a root given with -DCMAKE_FIND_ROOT_PATH=<folder>: the
# linux-s390x preset takes it from the environment (WAVDECODER_S390X_ROOT),
# where the test command names the one scripts/install-packages.sh unpacks.
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
