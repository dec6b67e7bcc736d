# SPDX-License-Identifier: MIT
# Cross-build for 32-bit x86 Linux with Debian's g++-i686-linux-gnu (not
# gcc-multilib, which on Debian cannot be installed beside the other cross
# compilers). This machine runs the programs itself, with its i386 C
# library and C++ runtime. `long`, `size_t` and `time_t` are 32 bits wide
# there, and the suites show that the module's positions past 2 and 4 GiB
# hold all the same.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(WAVDECODER_TRIPLET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
