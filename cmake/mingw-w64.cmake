# SPDX-License-Identifier: MIT
# What the mingw-w64 toolchain files share: the cross compilers for the
# triplet `mingw_triplet` (cmake/cross-gcc.cmake), under their common names
# or Debian's of the posix thread model, and its resource compiler.
set(CMAKE_SYSTEM_NAME Windows)
set(cross_triplet ${mingw_triplet})
set(cross_suffixes -posix)
include(${CMAKE_CURRENT_LIST_DIR}/cross-gcc.cmake)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)
