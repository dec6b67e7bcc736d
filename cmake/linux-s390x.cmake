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
# Where scripts/install-packages.sh unpacks zlib1g-dev:s390x, which apt-get
# cannot install beside the host's zlib on Debian 12.
list(APPEND CMAKE_FIND_ROOT_PATH /opt/wavdecoder-roots/s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
