# SPDX-License-Identifier: MIT
# Build the 32-bit WavDecoder.dll with the MSVC toolchain family, as LLVM
# provides it: clang-cl, lld-link, llvm-lib and llvm-rc.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(msvc_target i686-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cl.cmake)
