# SPDX-License-Identifier: MIT
# Cross-build for 32-bit Windows with mingw-w64 (cmake/mingw-w64.cmake finds
# its compilers), tests run under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(mingw_triplet i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
