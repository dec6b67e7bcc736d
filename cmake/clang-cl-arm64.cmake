# SPDX-License-Identifier: MIT
# Build the ARM64 WavDecoder.dll, for native ARM64 host processes on Windows,
# with the MSVC toolchain family as LLVM provides it: clang-cl, lld-link,
# llvm-lib and llvm-rc. No ARM64 Windows loader runs here: the image checks
# are all its tests.
set(CMAKE_SYSTEM_PROCESSOR ARM64)
set(msvc_target arm64-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cl.cmake)
