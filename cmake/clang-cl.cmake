# SPDX-License-Identifier: MIT
# What the clang-cl toolchain files share: LLVM's MSVC-compatible tools of
# any release (cmake/llvm-tools.cmake) for the target `msvc_target`.
# CMake takes clang-cl for MSVC, so the build takes its MSVC branch. There
# is no Windows SDK, C runtime or C++ library here: the module needs none,
# and the compiler checks build static libraries only.
set(CMAKE_SYSTEM_NAME Windows)
include(${CMAKE_CURRENT_LIST_DIR}/llvm-tools.cmake)

# A tool that is not found keeps its name, which the configure then names
# as missing.
macro(wavdecoder_llvm_tool var name)
    wavdecoder_find_llvm_tool(${var} ${name})
    if(NOT ${var})
        set(${var} ${name})
    endif()
endmacro()
wavdecoder_llvm_tool(WAVDECODER_CLANG_CL clang-cl)
wavdecoder_llvm_tool(WAVDECODER_LLD_LINK lld-link)
wavdecoder_llvm_tool(WAVDECODER_LLVM_LIB llvm-lib)
wavdecoder_llvm_tool(WAVDECODER_LLVM_RC llvm-rc)
wavdecoder_llvm_tool(WAVDECODER_LLVM_DLLTOOL llvm-dlltool)

set(CMAKE_C_COMPILER ${WAVDECODER_CLANG_CL})
set(CMAKE_CXX_COMPILER ${WAVDECODER_CLANG_CL})
set(CMAKE_C_COMPILER_TARGET ${msvc_target})
set(CMAKE_CXX_COMPILER_TARGET ${msvc_target})
set(CMAKE_LINKER ${WAVDECODER_LLD_LINK})
set(CMAKE_AR ${WAVDECODER_LLVM_LIB})
set(CMAKE_RC_COMPILER ${WAVDECODER_LLVM_RC})
set(CMAKE_DLLTOOL ${WAVDECODER_LLVM_DLLTOOL})  # lib.exe makes import libraries from a .def; this LLVM's llvm-lib cannot
set(CMAKE_MT "")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
