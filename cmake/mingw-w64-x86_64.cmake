# SPDX-License-Identifier: MIT
# Cross-build for 64-bit Windows with mingw-w64 (cmake/mingw-w64.cmake finds
# its compilers), tests run under 64-bit Wine, whose loader wine64 may lie
# beside Wine's libraries instead of on PATH (tests/tools.cmake finds it).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(mingw_triplet x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR wine64)
